// A library that the tests preload into signals to make its clock fail,
// as no seccomp filter can: the C library reads it without a system call.
// 32-bit builds with a 64-bit time_t call __clock_gettime64 in its place,
// so both fail here: with EOVERFLOW for the monotonic clock, as a clock
// past what its time_t holds would, and with EINVAL for any other, so that
// a test tells which clock was read.
#include <cerrno>

// The clock numbers alone: the C library's header declares the calls.
#include <linux/time.h>

namespace {

int fail(int clock)
{
    errno = clock == CLOCK_MONOTONIC ? EOVERFLOW : EINVAL;
    return -1;
}

} // namespace

extern "C" int clock_gettime(int clock, [[maybe_unused]] void *time)
{
    return fail(clock);
}

// The C library's own name for the call, which is reserved for it.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __clock_gettime64(int clock, [[maybe_unused]] void *time)
{
    return fail(clock);
}
