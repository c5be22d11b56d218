# mips64el (64-bit MIPS, little-endian, n64 ABI), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CROSS_TRIPLE mips64el-linux-gnuabi64)
set(CROSS_QEMU mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
