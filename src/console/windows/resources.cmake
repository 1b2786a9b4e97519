# krelo.exe's version resource and manifest, linked in through windres. The version is
# the project's own.
enable_language(RC)
set(KRELO_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(KRELO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/krelo.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/krelo.exe.manifest ${KRELO_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/krelo.rc.in ${CMAKE_CURRENT_BINARY_DIR}/krelo.rc @ONLY)
target_sources(krelo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/krelo.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/krelo.rc APPEND PROPERTY OBJECT_DEPENDS ${KRELO_MANIFEST})
