# 64-bit ARM (a phone's CPU) with Debian's cross compiler and the arm64 packages installed beside
# the host's (multiarch). Programs built here run under QEMU: ctest and the tests that start the
# game go through CMAKE_CROSSCOMPILING_EMULATOR. scripts/cross-test arm64 installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The arm64 libraries live in the host's root under lib/aarch64-linux-gnu; header-only packages
# (glm, nlohmann-json) are the host's.
set(CMAKE_FIND_ROOT_PATH /)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

find_program(MERGEWOOD_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
# Programs run on the multiarch arm64 loader and C library in the host's root (libc6:arm64, which
# the -dev packages bring). The cross toolchain's own copy under /usr/aarch64-linux-gnu is another
# glibc build: as QEMU_LD_PREFIX its loader meets the multiarch libc.so and pthread_create hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR ${MERGEWOOD_QEMU} -L /)
