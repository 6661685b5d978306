# A build for 64-bit IBM Z (Debian's s390x), big-endian, with Debian's cross
# compiler (g++-s390x-linux-gnu). Its libraries come unpacked into a tree of
# their own (SPIRALDO_CROSS_SYSROOT, made by cmake/toolchains/unpack-sysroot),
# for multiarch may not install them beside the build machine's: the target's
# C library must be the very version of the build machine's. The tests run
# under qemu-user with that tree as the target's root.
set(SPIRALDO_CROSS_TRIPLET s390x-linux-gnu)
set(SPIRALDO_CROSS_QEMU qemu-s390x-static)
set(SPIRALDO_CROSS_SYSROOT_REQUIRED ON)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
