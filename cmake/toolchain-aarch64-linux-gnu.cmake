# 64-bit Arm Linux (Debian arm64), built by clang on an amd64 machine.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KRELO_CROSS_TARGET aarch64-linux-gnu)
set(KRELO_CROSS_TRIPLE aarch64-linux-gnu)
set(KRELO_CROSS_DEB_ARCH arm64)
set(KRELO_CROSS_QEMU qemu-aarch64-static)
set(KRELO_CROSS_EXTRA_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/cross-clang.cmake)
