# 32-bit Arm Linux with hardware floating point (Debian armhf: ARMv7-A, Thumb-2,
# VFPv3-D16), built by clang on an amd64 machine. A 64-bit time_t keeps the clock
# readable after January 2038.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KRELO_CROSS_TARGET armv7-linux-gnueabihf)
set(KRELO_CROSS_TRIPLE arm-linux-gnueabihf)
set(KRELO_CROSS_DEB_ARCH armhf)
set(KRELO_CROSS_QEMU qemu-arm-static)
set(KRELO_CROSS_EXTRA_FLAGS "-mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
include(${CMAKE_CURRENT_LIST_DIR}/cross-clang.cmake)
