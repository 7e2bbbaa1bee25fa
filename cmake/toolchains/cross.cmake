# Linux on another processor: built with Debian's cross compiler for the
# target and run under qemu-user, which finds the target's C and C++
# libraries under /usr/<target>-linux-gnu. The target is
# TAPEWISE_CROSS_TARGET, which the presets give:
#
#   aarch64  64-bit ARM, little-endian (g++-aarch64-linux-gnu, qemu-aarch64)
#   s390x    IBM Z, 64-bit and big-endian (g++-s390x-linux-gnu, qemu-s390x)
#   i686     32-bit x86, where size_t and pointers are 32 bits and SSE2 is
#            not assumed (g++-i686-linux-gnu, qemu-i386)
#
#   cmake --workflow --preset aarch64    # or s390x, or i686
#   cmake -S . -B build/x --toolchain cmake/toolchains/cross.cmake -DTAPEWISE_CROSS_TARGET=s390x
if(NOT TAPEWISE_CROSS_TARGET)
  message(FATAL_ERROR "cross.cmake: set TAPEWISE_CROSS_TARGET to aarch64, s390x or i686")
endif()
# The test programs CMake compiles while configuring read this file again,
# and are given the target too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAPEWISE_CROSS_TARGET)

set(target ${TAPEWISE_CROSS_TARGET})
set(qemu qemu-${target})
if(target STREQUAL "i686")
  set(qemu qemu-i386)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${target})
set(CMAKE_CXX_COMPILER ${target}-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${target}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's libraries are named first: without that, its loader may take
# those that the host's /etc/ld.so.cache names for the same processor (a
# 32-bit C library in /usr/lib32, say), of another build than the loader,
# and a program hangs in its first pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${target}-linux-gnu -E LD_LIBRARY_PATH=/usr/${target}-linux-gnu/lib)
unset(qemu)
unset(target)
