// Seccomp filters that make a chosen call of the program fail with EPERM,
// as a sandbox's filter makes it fail. A filter outlives exec and cannot
// be taken back.
#pragma once

enum class Refusal { sigprocmask, poll, pselect };

// Makes every later call of that kind fail in this process, and lets
// every other call through. Filters add up: each call that one refuses
// fails.
bool refuseCalls(Refusal refusal);

// With the filter on, sigprocmask fails as it should. Tests that need a
// filter try this in a child first, and skip where it fails: qemu-user,
// for one, refuses filters.
bool sigprocmaskIsRefused();

inline constexpr const char *noFilter = "no seccomp filter can be installed here (qemu-user refuses them)";
