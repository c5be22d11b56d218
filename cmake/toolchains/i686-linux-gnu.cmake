# i686 (32-bit x86). qemu-i386 hangs after fork on amd64 hosts, and the
# amd64 kernel runs i386 binaries itself: the tests start them through the
# cross toolchain's own dynamic loader and C library instead.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLE i686-linux-gnu)
set(CROSS_EMULATOR /usr/${CROSS_TRIPLE}/lib/ld-linux.so.2 --library-path /usr/${CROSS_TRIPLE}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
