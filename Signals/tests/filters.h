// Seccomp filters that make chosen system calls of the program fail, as a
// sandbox's filter makes them fail, so that the tests can take each of its
// waits away in turn. A filter outlives exec and cannot be taken back.
#pragma once

#include "leaves.h"

// Whether the parent leaves the program calls that a seccomp filter
// refuses.
bool refusesCalls(Leaves leaves);

// Makes every later call of those the parent leaves refused fail in this
// process, and lets every other call through.
bool refuseCalls(Leaves leaves);

// With the filter on, timerfd_create fails as it should.
bool timerIsRefused();

inline constexpr const char *noFilter = "no seccomp filter can be installed here (qemu-user refuses them)";
