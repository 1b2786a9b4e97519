# KRELO.COM, krelo.exe and krelo.html, built from this tree as targets of their own:
# krelo_dos (src/console/dos/dos.mk, into dos/), krelo_windows_build (a mingw-w64 build
# tree in windows/), krelo_windows_test_build (the Windows tests' tree, in windows-test/)
# and krelo_web (an emscripten build tree in web/). None is part of `all`; the tests of
# each get theirs through their fixtures (tests/CMakeLists.txt). Each is defined only
# where its compiler can build it, and only in a native build: a cross build's tests are
# of its own target.

# A target of that name that cannot be built here: it fails, saying what to install.
function(krelo_unbuildable_target name message)
  add_custom_target(${name}
    COMMAND ${CMAKE_COMMAND} -E echo "${message}"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endfunction()

# A target NAME that builds the tree DIR (in this build tree) from this source, with the
# cache options OPTIONS, run under ENV (a command prefix, or nothing). The tree is
# configured when it is new or its options changed, not on every build: a configure
# through a cross toolchain file takes seconds, and each test run builds the tree once.
# Its own build reconfigures it when a CMakeLists.txt changes.
function(krelo_subtree_target name)
  cmake_parse_arguments(PARSE_ARGV 1 tree "" "DIR;COMMENT" "ENV;OPTIONS")
  set(binary ${PROJECT_BINARY_DIR}/${tree_DIR})
  set(options_file ${PROJECT_BINARY_DIR}/${tree_DIR}-options.txt)
  string(REPLACE ";" "\n" options_text "${tree_OPTIONS}")
  set(old_text "")
  if(EXISTS ${options_file})
    file(READ ${options_file} old_text)
  endif()
  if(NOT old_text STREQUAL "${options_text}\n")
    file(WRITE ${options_file} "${options_text}\n")
  endif()
  # In the tree, so that a tree removed by hand is configured again.
  set(stamp ${binary}/configured.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${tree_ENV} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${binary} ${tree_OPTIONS}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${options_file}
    COMMENT "Configuring ${tree_DIR}/"
    VERBATIM)
  add_custom_target(${name}
    COMMAND ${tree_ENV} ${CMAKE_COMMAND} --build ${binary}
    DEPENDS ${stamp}
    COMMENT "${tree_COMMENT}"
    VERBATIM USES_TERMINAL)
endfunction()

# g++ in its 16-bit mode, freestanding: what the DOS build needs of the compiler.
file(WRITE ${PROJECT_BINARY_DIR}/m16_check.cpp "#include <string_view>\n")
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -m16 -ffreestanding -fsyntax-only
          ${PROJECT_BINARY_DIR}/m16_check.cpp
  RESULT_VARIABLE KRELO_M16_RESULT OUTPUT_QUIET ERROR_QUIET)
find_program(KRELO_MAKE NAMES gmake make)
if(KRELO_M16_RESULT EQUAL 0 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND KRELO_MAKE
   AND NOT CMAKE_CROSSCOMPILING)
  # Under a Makefile generator as a recursive make, which takes its share of the build's
  # jobs from the make above it.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(KRELO_DOS_MAKE "$(MAKE)")
  else()
    set(KRELO_DOS_MAKE ${KRELO_MAKE})
  endif()
  add_custom_target(krelo_dos
    COMMAND ${KRELO_DOS_MAKE} -s -f ${PROJECT_SOURCE_DIR}/src/console/dos/dos.mk
            OUT=${PROJECT_BINARY_DIR}/dos CXX=${CMAKE_CXX_COMPILER}
            $<$<BOOL:${KRELO_WERROR}>:WERROR=1>
    COMMENT "Building KRELO.COM and the DOS test helpers"
    # Without -Werror the condition gives no argument at all, not an empty one.
    VERBATIM COMMAND_EXPAND_LISTS USES_TERMINAL)
  set(KRELO_DOS_TARGET krelo_dos)
else()
  krelo_unbuildable_target(krelo_dos "g++ cannot build 16-bit code here (apt-get install g++-multilib)")
  set(KRELO_DOS_TARGET "")
endif()

find_program(KRELO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
if(KRELO_MINGW_CXX AND NOT CMAKE_CROSSCOMPILING)
  set(KRELO_WINDOWS_TOOLCHAIN -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
  # krelo.exe as it ships, with the same options as this tree (`make windows`).
  krelo_subtree_target(krelo_windows_build DIR windows
    COMMENT "Building krelo.exe and its unit tests with mingw-w64"
    OPTIONS ${KRELO_WINDOWS_TOOLCHAIN} -DKRELO_WERROR=${KRELO_WERROR} -DKRELO_TESTS=${KRELO_TESTS})
  # The tree the Windows tests run (windows-test/): the same sources at the same -O2,
  # without link-time optimisation and debugging information, which nothing under Wine
  # reads and which cost a fifth of the shipped tree's build. The shipped image is the
  # release's to test: it runs the Wine scripts on the krelo.exe of its zip.
  krelo_subtree_target(krelo_windows_test_build DIR windows-test
    COMMENT "Building the Windows tests' krelo.exe and unit tests with mingw-w64"
    OPTIONS ${KRELO_WINDOWS_TOOLCHAIN} -DKRELO_WERROR=${KRELO_WERROR} -DKRELO_TESTS=ON
            -DKRELO_LTO=OFF -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
  set(KRELO_WINDOWS_TARGET krelo_windows_test_build)
else()
  foreach(target krelo_windows_build krelo_windows_test_build)
    krelo_unbuildable_target(${target}
      "mingw-w64 is not installed (apt-get install g++-mingw-w64-x86-64)")
  endforeach()
  set(KRELO_WINDOWS_TARGET "")
endif()

# krelo.html: the page with the program inlined, built with emscripten in a tree of its
# own (web/), through emscripten's CMake toolchain file.
find_program(KRELO_EMCC NAMES emcc)
if(KRELO_EMCC)
  get_filename_component(KRELO_EMCC_REAL ${KRELO_EMCC} REALPATH)
  get_filename_component(KRELO_EMCC_DIR ${KRELO_EMCC_REAL} DIRECTORY)
  find_file(KRELO_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
    HINTS ${KRELO_EMCC_DIR}/cmake/Modules/Platform /usr/share/emscripten/cmake/Modules/Platform
    NO_DEFAULT_PATH)
endif()
if(KRELO_EMCC AND KRELO_EMSCRIPTEN_TOOLCHAIN AND NOT CMAKE_CROSSCOMPILING)
  # emcc's tools are node scripts that need Debian's node modules.
  set(KRELO_WEB_NODE_PATH /usr/share/nodejs)
  if(DEFINED ENV{NODE_PATH})
    string(APPEND KRELO_WEB_NODE_PATH ":$ENV{NODE_PATH}")
  endif()
  krelo_subtree_target(krelo_web DIR web
    COMMENT "Building krelo.html with emscripten"
    ENV ${CMAKE_COMMAND} -E env NODE_PATH=${KRELO_WEB_NODE_PATH}
    OPTIONS -DCMAKE_TOOLCHAIN_FILE=${KRELO_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
            -DKRELO_WERROR=${KRELO_WERROR} -DKRELO_TESTS=OFF)
  set(KRELO_WEB_TARGET krelo_web)
else()
  krelo_unbuildable_target(krelo_web "emscripten is not installed (apt-get install emscripten)")
  set(KRELO_WEB_TARGET "")
endif()
