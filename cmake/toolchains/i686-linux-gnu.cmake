# i386 (32-bit x86). The amd64 kernel runs i386 binaries itself, so the
# tests start them through the cross toolchain's own dynamic loader and C
# library, with no emulator. (Unpinned, qemu-i386 loaded the host's
# /lib32/libc.so.6, of another version than the cross toolchain's loader:
# that mix, not qemu, made a forked child hang.)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLE i686-linux-gnu)
set(CROSS_EMULATOR /usr/${CROSS_TRIPLE}/lib/ld-linux.so.2 --library-path /usr/${CROSS_TRIPLE}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
