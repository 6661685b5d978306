# A build for 64-bit ARM (Debian's arm64) with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 libraries installed beside the
# build machine's own (multiarch: libncurses-dev:arm64, libgtest-dev:arm64,
# libstdc++6:arm64). The tests run under qemu-user.
set(SPIRALDO_CROSS_TRIPLET aarch64-linux-gnu)
set(SPIRALDO_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
