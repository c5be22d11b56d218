# riscv64 (64-bit RISC-V), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CROSS_TRIPLE riscv64-linux-gnu)
set(CROSS_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# Debian 12 has no libc6:riscv64 (riscv64 became a release architecture in
# Debian 13), so dpkg-shlibdeps reads the symbols of Debian 13's, which
# tools/riscv64-libc6 unpacks into build/libc6-riscv64, and names libc6
# from them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_CURRENT_LIST_DIR}/../../build/libc6-riscv64/usr/lib/${CROSS_TRIPLE})
