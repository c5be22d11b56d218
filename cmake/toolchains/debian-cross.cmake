# Shared part of the toolchain files beside it: Debian's cross compiler for
# CROSS_TRIPLE, with the target's libraries (GoogleTest among them) found in
# Debian's multiarch directories, and the test binaries run under
# CROSS_EMULATOR by gtest_discover_tests and ctest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR})
