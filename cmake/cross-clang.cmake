# Shared by the clang cross toolchain files: clang over Debian's cross libraries
# (libc6-dev-ARCH-cross, libstdc++-12-dev-ARCH-cross, libgcc-12-dev-ARCH-cross,
# binutils-TRIPLE) and lld, so that no cross g++ package is needed. Set before including:
# KRELO_CROSS_TARGET (clang's --target), KRELO_CROSS_TRIPLE (Debian's multiarch triple),
# KRELO_CROSS_DEB_ARCH (Debian's architecture name) and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)

set(KRELO_CROSS_SYSROOT /usr/${KRELO_CROSS_TRIPLE})
set(CMAKE_SYSROOT ${KRELO_CROSS_SYSROOT})
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KRELO_CROSS_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${KRELO_CROSS_TARGET})
set(CMAKE_AR llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${KRELO_CROSS_TRIPLE}-strip CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${KRELO_CROSS_TRIPLE}-objcopy CACHE FILEPATH "")

# The cross libraries' GCC installation (/usr/lib/gcc-cross) gives the C++ headers,
# crtbegin and libgcc.
set(CMAKE_C_COMPILER_EXTERNAL_TOOLCHAIN /usr)
set(CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN /usr)
# Flags of one's own go in the environment (CFLAGS, CXXFLAGS, LDFLAGS), which CMake adds
# to these; a CMAKE_<LANG>_FLAGS or CMAKE_*_LINKER_FLAGS given with -D replaces them.
set(CMAKE_C_FLAGS_INIT "${KRELO_CROSS_EXTRA_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KRELO_CROSS_EXTRA_FLAGS}")
# The cross libc.so is a linker script naming its libraries by absolute paths, which a
# linker would look for again under the sysroot: the link itself runs with the root.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -Wl,--sysroot=/")
endforeach()

# The target's libtinfo and term.h, unpacked by cmake/release/cross-tinfo.sh.
if(DEFINED ENV{KRELO_CROSS_TINFO})
  set(KRELO_CROSS_TINFO_DIR $ENV{KRELO_CROSS_TINFO})
else()
  get_filename_component(KRELO_CROSS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(KRELO_CROSS_TINFO_DIR ${KRELO_CROSS_SOURCE}/build-release/tinfo-${KRELO_CROSS_DEB_ARCH})
endif()
set(CMAKE_FIND_ROOT_PATH ${KRELO_CROSS_SYSROOT} ${KRELO_CROSS_TINFO_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_LIBRARY_PATH ${KRELO_CROSS_TINFO_DIR})
list(APPEND CMAKE_INCLUDE_PATH ${KRELO_CROSS_TINFO_DIR})
# Its headers are not in the sysroot, so every compile is told where they are.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${KRELO_CROSS_TINFO_DIR})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${KRELO_CROSS_TINFO_DIR})
# Compiler checks and try_compile runs see the same variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KRELO_CROSS_TARGET KRELO_CROSS_TRIPLE
  KRELO_CROSS_DEB_ARCH KRELO_CROSS_EXTRA_FLAGS)

# No binfmt_misc: tests run their programs through qemu-user, with the target's loader
# and libraries from the sysroot, and libtinfo from beside its headers.
set(CMAKE_CROSSCOMPILING_EMULATOR ${KRELO_CROSS_QEMU} -L ${KRELO_CROSS_SYSROOT}
  -E LD_LIBRARY_PATH=${KRELO_CROSS_TINFO_DIR})
