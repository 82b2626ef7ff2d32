# Cross-compiles for 64-bit IBM Z (s390x), a big-endian machine, to run
# under qemu-user (tests/big_endian_test.sh).
#
# The compiler is clang aiming at s390x, not Debian's g++-s390x-linux-gnu:
# Debian's gcc cross compilers conflict with gcc-multilib, which the i386
# build needs, so the two cannot share one machine, such as CI's. clang
# takes the s390x C and C++ libraries and start files from Debian's cross
# packages (libstdc++-N-dev-s390x-cross brings them, for any version N)
# and links with binutils-s390x-linux-gnu's ld.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# How the programs built here run on this machine: under qemu-user, which
# finds the s390x loader and C library under the prefix -L gives, where the
# cross packages put them. CMake runs them so (tests, custom commands), and
# big_endian_test.sh takes this from the build's cache to run them; cached,
# so that a -D given at configure time wins.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-s390x;-L;/usr/s390x-linux-gnu"
    CACHE STRING "Runs the s390x programs here")
