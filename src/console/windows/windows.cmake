# The Windows build: krelo.exe from the unchanged core and the console backend beside
# this file, and the core's unit tests as Windows programs (run under Wine by
# tests/e2e/windows_unit_test.sh). Included by the top-level CMakeLists.txt when the
# target is Windows (cmake/mingw-w64-x86_64.cmake); the POSIX parts are not built then.

file(GLOB KRELO_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM KRELO_WINDOWS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
# Objects, not an archive: the core calls into the backend, so every part must be linked.
add_library(krelo_windows OBJECT ${KRELO_WINDOWS_SOURCES})
target_link_libraries(krelo_windows PUBLIC krelo_core)
# Unicode console calls throughout; nothing of the old headers' min and max macros.
target_compile_definitions(krelo_windows PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

add_executable(krelo ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(krelo PRIVATE krelo_windows krelo_core)
# Its version resource and manifest.
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)

if(KRELO_TESTS)
  # GoogleTest from its sources: no package for the mingw target.
  set(KRELO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(EXISTS ${KRELO_GTEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
    add_subdirectory(${KRELO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Its sources are not ours to keep warning-free, nor to optimise across.
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
    set_target_properties(gtest gtest_main PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)

    set(KRELO_TEST_DIR ${PROJECT_SOURCE_DIR}/tests)
    file(GLOB KRELO_UNIT_TESTS CONFIGURE_DEPENDS ${KRELO_TEST_DIR}/*_test.cpp)
    add_executable(krelo_unit_tests ${KRELO_UNIT_TESTS} ${KRELO_TEST_DIR}/fake_platform.cpp)
    target_link_libraries(krelo_unit_tests PRIVATE krelo_core gtest gtest_main)
    target_include_directories(krelo_unit_tests PRIVATE ${KRELO_TEST_DIR})
    # A host path: Wine opens it through its drive for /.
    target_compile_definitions(krelo_unit_tests PRIVATE KRELO_TEST_DATA="${KRELO_TEST_DIR}/data")

    add_executable(krelo_allocation_tests ${KRELO_TEST_DIR}/alloc/allocation_test.cpp
                                          ${KRELO_TEST_DIR}/fake_platform.cpp)
    target_link_libraries(krelo_allocation_tests PRIVATE krelo_core gtest gtest_main)
    target_include_directories(krelo_allocation_tests PRIVATE ${KRELO_TEST_DIR})

    # Tests of the backend's pure pieces.
    file(GLOB KRELO_WINDOWS_TESTS CONFIGURE_DEPENDS ${KRELO_TEST_DIR}/windows/*_test.cpp)
    if(KRELO_WINDOWS_TESTS)
      add_executable(krelo_windows_tests ${KRELO_WINDOWS_TESTS})
      target_link_libraries(krelo_windows_tests PRIVATE krelo_windows gtest gtest_main)
      target_include_directories(krelo_windows_tests PRIVATE ${KRELO_TEST_DIR})
    endif()
  endif()
endif()
