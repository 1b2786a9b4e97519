# The manual page, its install rule and the Debian package. Included from the top level
# after GNUInstallDirs, so the package and `cmake --install` share one layout.

# Directories made by the install get 755 whatever the umask, as a package wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The page with the project's address in place of "where you got krelo", once one is set
# (cmake/address.sh reads it from CMakeLists.txt).
set(KRELO_MAN_SOURCE ${PROJECT_SOURCE_DIR}/doc/krelo.1)
set(KRELO_MAN_PAGE ${PROJECT_BINARY_DIR}/doc/krelo.1)
set(KRELO_ADDRESS ${PROJECT_SOURCE_DIR}/cmake/address.sh)

# Debian ships manual pages compressed; -n leaves the name and time out, so the same
# page gives the same bytes in every build.
find_program(KRELO_GZIP gzip)
set(KRELO_MAN_OUTPUTS ${KRELO_MAN_PAGE})
set(KRELO_MAN_GZIP_COMMAND)
if(KRELO_GZIP)
  set(KRELO_MAN_GZ ${PROJECT_BINARY_DIR}/doc/krelo.1.gz)
  list(APPEND KRELO_MAN_OUTPUTS ${KRELO_MAN_GZ})
  set(KRELO_MAN_GZIP_COMMAND COMMAND ${KRELO_GZIP} -9 -n -k -f ${KRELO_MAN_PAGE})
endif()
add_custom_command(OUTPUT ${KRELO_MAN_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -E env KRELO_SOURCE=${PROJECT_SOURCE_DIR}
    bash ${KRELO_ADDRESS} fill ${KRELO_MAN_SOURCE} ${KRELO_MAN_PAGE}
  ${KRELO_MAN_GZIP_COMMAND}
  DEPENDS ${KRELO_MAN_SOURCE} ${KRELO_ADDRESS} ${PROJECT_SOURCE_DIR}/CMakeLists.txt
  COMMENT "The manual page"
  VERBATIM)
add_custom_target(krelo_man ALL DEPENDS ${KRELO_MAN_OUTPUTS})
if(KRELO_GZIP)
  install(FILES ${KRELO_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${KRELO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Also the Maintainer of the release packages (cmake/release/release.sh reads it here),
# until KRELO_CONTACT in CMakeLists.txt is set: then that.
set(KRELO_DEFAULT_MAINTAINER "The krelo developers <maintainers@krelo.invalid>")
if(KRELO_CONTACT)
  set(KRELO_DEFAULT_MAINTAINER "${KRELO_CONTACT}")
endif()
set(KRELO_MAINTAINER "${KRELO_DEFAULT_MAINTAINER}" CACHE STRING "Maintainer field of the Debian package")
# The Debian revision of a package the project builds itself: krelo_1.0.0-1_amd64.deb,
# which sorts as a distribution's own 1.0.0-1 does, not below it (release.sh reads it here).
set(KRELO_DEB_REVISION 1)

# The package's architecture: a cross build's is its target's (the toolchain files name
# it), whose libraries dpkg-shlibdeps cannot see.
if(CMAKE_CROSSCOMPILING)
  set(KRELO_DEB_ARCH ${KRELO_CROSS_DEB_ARCH})
  if(NOT KRELO_DEB_ARCH)
    message(FATAL_ERROR "the toolchain file names no KRELO_CROSS_DEB_ARCH")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KRELO_DEB_ARCH})
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE KRELO_DEB_ARCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

# The package's own files: the copyright, the changelogs and lintian's overrides. A
# component of their own, left out of `cmake --install`, and packed with the program.
set(KRELO_DEBIAN ${PROJECT_SOURCE_DIR}/cmake/debian.sh)
set(KRELO_DEB_DOCS ${PROJECT_BINARY_DIR}/deb)
set(KRELO_DEB_DOC_FILES ${KRELO_DEB_DOCS}/copyright ${KRELO_DEB_DOCS}/changelog.Debian.gz
  ${KRELO_DEB_DOCS}/changelog.gz)
add_custom_command(OUTPUT ${KRELO_DEB_DOC_FILES} ${KRELO_DEB_DOCS}/lintian-overrides
  COMMAND ${CMAKE_COMMAND} -E env KRELO_SOURCE=${PROJECT_SOURCE_DIR}
    bash ${KRELO_DEBIAN} docs ${KRELO_DEB_DOCS} ${PROJECT_VERSION}-${KRELO_DEB_REVISION}
    ${KRELO_MAINTAINER} "${KRELO_DEB_ARCH}" ${CMAKE_CXX_COMPILER_ID}
  DEPENDS ${KRELO_DEBIAN} ${KRELO_ADDRESS} ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CMakeLists.txt
  COMMENT "The Debian package's copyright and changelogs"
  VERBATIM)
add_custom_target(krelo_deb_docs ALL DEPENDS ${KRELO_DEB_DOC_FILES})
install(FILES ${KRELO_DEB_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${KRELO_DEB_DOCS}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME krelo COMPONENT deb EXCLUDE_FROM_ALL)
# The packaged program stripped of its symbols and of the sections lintian calls unneeded,
# by the target's own strip.
install(CODE "execute_process(COMMAND [[${CMAKE_STRIP}]] --strip-all --remove-section=.comment
  --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/krelo\"
  COMMAND_ERROR_IS_FATAL ANY)" COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS ${PROJECT_BINARY_DIR} krelo ALL / ${PROJECT_BINARY_DIR} krelo deb /)
set(CPACK_PACKAGE_NAME krelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KRELO_DEB_REVISION})
# Homepage only when the address is set (CPack leaves an empty one out).
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGE_CONTACT ${KRELO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rough figure for the effective speed of the machine")
set(CPACK_PACKAGE_DESCRIPTION
"krelo counts, for each of a chosen number of seconds, how many times one
fixed unit of work fits into one clock second: read the time of day, make
its text, compare its seconds digits, add one. It prints the counts and
their average in a report on the terminal, for comparing runs of one
machine idle and loaded.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# dpkg-shlibdeps (from dpkg-dev) works out the libraries and their versions; CPack needs
# `file` to find the binaries to give it. Where they cannot (a cross build, or neither is
# installed), cmake/debian.sh reads the same from the built program's symbols when CPack
# runs.
find_program(KRELO_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KRELO_FILE file)
if(KRELO_STATIC)
  # A static program (a tarball's build packaged with `make deb`) needs no package.
elseif(KRELO_DPKG_SHLIBDEPS AND KRELO_FILE AND NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/CPackDepends.cmake CONTENT
"execute_process(COMMAND bash [[${KRELO_DEBIAN}]] depends [[$<TARGET_FILE:krelo>]]
  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_DEPENDS OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackDepends.cmake)
endif()

include(CPack)
