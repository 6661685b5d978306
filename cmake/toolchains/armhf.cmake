# A build for 32-bit ARM with the hardware floating-point calling convention
# (Debian's armhf) with Debian's cross compiler (g++-arm-linux-gnueabihf) and
# the armhf libraries installed beside the build machine's own (multiarch).
# The tests run under qemu-user.
set(SPIRALDO_CROSS_TRIPLET arm-linux-gnueabihf)
set(SPIRALDO_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
