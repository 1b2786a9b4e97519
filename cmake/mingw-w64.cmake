# What both mingw-w64 toolchain files share; each sets CMAKE_SYSTEM_PROCESSOR and
# KRELO_MINGW_PREFIX first. The -posix thread variant: GoogleTest's threads need it, and
# static linking keeps its thread library inside the programs.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${KRELO_MINGW_PREFIX}-gcc-posix ${KRELO_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KRELO_MINGW_PREFIX}-g++-posix ${KRELO_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KRELO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KRELO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beside the system's: the C++ runtime, libgcc and winpthread go into the image.
# No link time in the PE header, so that one commit always gives the same image.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
