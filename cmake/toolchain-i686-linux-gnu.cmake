# 32-bit x86 Linux (Debian i386) with the host's g++ -m32 (g++-multilib) and
# lib32ncurses-dev. A 64-bit time_t keeps the clock readable after January 2038. The
# programs run natively, so no emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Debian's name of the architecture, as the clang cross toolchains give it too.
set(KRELO_CROSS_DEB_ARCH i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(KRELO_I686_FLAGS "-m32 -march=i686 -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${KRELO_I686_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KRELO_I686_FLAGS}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-m32")
endforeach()
# The 32-bit libraries, never the host's 64-bit ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
list(APPEND CMAKE_LIBRARY_PATH /usr/lib32 /usr/lib/i386-linux-gnu)
set(FIND_LIBRARY_USE_LIB64_PATHS OFF)
set_property(GLOBAL PROPERTY FIND_LIBRARY_USE_LIB32_PATHS ON)
set_property(GLOBAL PROPERTY FIND_LIBRARY_USE_LIB64_PATHS OFF)
