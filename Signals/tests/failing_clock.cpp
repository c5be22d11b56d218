// A library that the tests preload into signals to make its clock fail, as
// clock_gettime fails where a 32-bit time_t cannot hold the time. 32-bit
// builds with a 64-bit time_t call __clock_gettime64 in its place, so both
// fail here. Each call appends a byte to the file "clock-failures" in the
// working directory, which tells a test that the calls came here.
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

int fail()
{
    const int failures = open("clock-failures", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (failures >= 0) {
        // A byte that does not get written shows as a missing failure.
        [[maybe_unused]] const ssize_t written = write(failures, "x", 1);
        (void)close(failures);
    }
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
