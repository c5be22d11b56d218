// A library that the tests preload into signals to make its monotonic
// clock fail, as no seccomp filter can: the C library reads it without a
// system call. 32-bit builds with a 64-bit time_t call __clock_gettime64
// in its place, so both fail here, with EOVERFLOW, as a clock past what
// its time_t holds would.
#include <cerrno>

namespace {

int fail()
{
    errno = EOVERFLOW;
    return -1;
}

} // namespace

extern "C" int clock_gettime([[maybe_unused]] int clock, [[maybe_unused]] void *time)
{
    return fail();
}

// The C library's own name for the call, which is reserved for it.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __clock_gettime64([[maybe_unused]] int clock, [[maybe_unused]] void *time)
{
    return fail();
}
