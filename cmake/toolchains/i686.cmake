# 32-bit x86, where size_t and pointers are 32 bits and SSE2 is not assumed:
# built with Debian's g++-i686-linux-gnu and run under qemu-i386
# (qemu-user), which finds the target's C and C++ libraries under
# /usr/i686-linux-gnu.
#
#   cmake --workflow --preset i686
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's libraries are named first: without that, its loader may take
# those that the host's /etc/ld.so.cache names for the same processor (a
# 32-bit C library in /usr/lib32, say), of another build than the loader,
# and a program hangs in its first pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib)
