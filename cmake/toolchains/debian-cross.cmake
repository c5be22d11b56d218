# Shared part of the toolchain files beside it: Debian's cross compilers for
# CROSS_TRIPLE, with the target's libraries (GoogleTest among them) found in
# Debian's multiarch directories or, where Debian has no GoogleTest for the
# target, in the build tools/cross-test --packages makes of it, and the test
# binaries run by gtest_discover_tests and ctest under CROSS_EMULATOR, or
# else under qemu-CROSS_QEMU.
#
# qemu-user reads the host's /etc/ld.so.cache, so a C library of the
# target's architecture installed on the host (libc6:arm64, which the arm64
# package needs) would be loaded with the cross toolchain's dynamic loader
# of another version: a forked child then spins. The emulator is pinned to
# the cross toolchain's own loader and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
list(APPEND CMAKE_PREFIX_PATH ${CMAKE_CURRENT_LIST_DIR}/../../build/googletest/${CROSS_TRIPLE})
if(NOT CROSS_EMULATOR)
  set(CROSS_EMULATOR qemu-${CROSS_QEMU} -L /usr/${CROSS_TRIPLE} -E LD_LIBRARY_PATH=/usr/${CROSS_TRIPLE}/lib)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR})
