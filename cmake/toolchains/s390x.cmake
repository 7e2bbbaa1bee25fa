# IBM Z, 64-bit and big-endian: built with Debian's g++-s390x-linux-gnu and
# run under qemu-s390x (qemu-user), which finds the target's C and C++
# libraries under /usr/s390x-linux-gnu.
#
#   cmake --workflow --preset s390x
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's libraries are named first: without that, its loader may take
# those that the host's /etc/ld.so.cache names for the same processor (a
# 32-bit C library in /usr/lib32, say), of another build than the loader,
# and a program hangs in its first pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu -E LD_LIBRARY_PATH=/usr/s390x-linux-gnu/lib)
