# What the toolchain files of this folder share: Debian's cross compiler for
# SPIRALDO_CROSS_TRIPLET, the target's libraries where multiarch puts them,
# and the emulator that runs the target's programs on the build machine
# (qemu-user, named here because binfmt_misc may not be there to find it).
# SPIRALDO_CROSS_SYSROOT, when set, is a tree of the target's packages
# unpacked with dpkg -x, for a target whose libraries multiarch cannot install.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${SPIRALDO_CROSS_TRIPLET})
set(CMAKE_LIBRARY_ARCHITECTURE ${SPIRALDO_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${SPIRALDO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SPIRALDO_CROSS_TRIPLET}-g++)

# The target's libraries and CMake packages are found by their multiarch
# folder (/usr/lib/TRIPLET), the build machine's are not looked at; an
# unpacked tree is searched first. The checks CMake compiles read this file
# again: they are handed the tree too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPIRALDO_CROSS_SYSROOT)
if(SPIRALDO_CROSS_SYSROOT_REQUIRED AND NOT SPIRALDO_CROSS_SYSROOT)
  message(FATAL_ERROR "a build for ${SPIRALDO_CROSS_TRIPLET} needs its libraries unpacked: "
                      "cmake/toolchains/unpack-sysroot ARCH FOLDER, then -DSPIRALDO_CROSS_SYSROOT=FOLDER")
endif()
if(SPIRALDO_CROSS_SYSROOT)
  set(CMAKE_FIND_ROOT_PATH ${SPIRALDO_CROSS_SYSROOT} /)
endif()

# The target's programs find their loader and libraries where multiarch
# installs them (libc6:ARCH, libstdc++6:ARCH): the emulator needs no tree of
# its own, but for an unpacked one. The cross compiler's own copy of the C
# library is for linking only: its loader may not match the multiarch C
# library, and then a program hangs as soon as it starts a thread.
find_program(SPIRALDO_CROSS_QEMU_PATH ${SPIRALDO_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SPIRALDO_CROSS_QEMU_PATH})
if(SPIRALDO_CROSS_SYSROOT)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${SPIRALDO_CROSS_SYSROOT})
endif()
