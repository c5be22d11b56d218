// Reads coefficients.txt in the current directory to its end through a
// buffer of the size quadroots reads with: what reading a large file takes,
// for bench/run to set quadroots beside. Bare, it does nothing with the
// bytes. With the argument "check" it passes each buffer once through the
// digit check quadroots skips long runs with, stepping over each byte that
// stops it: the pass no reader of these files can do without.
#include "reader.h"
#include "scan.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

// How many bytes of [p, end) are not digits.
static std::size_t countNonDigits(const char *p, const char *end)
{
    std::size_t count = 0;
    while ((p = skipRange(p, end, '9')) != end) {
        ++count;
        ++p;
    }
    return count;
}

// Stored where the compiler must keep it, so that the check is not left
// out as work whose result nobody reads.
volatile std::size_t keptNonDigits = 0;

int main(int argc, char **argv)
{
    const bool check = argc > 1 && std::strcmp(argv[1], "check") == 0;
    const int fd = open("coefficients.txt", O_RDONLY);
    if (fd < 0)
        return 1;
    static char buffer[readBufferSize];
    std::size_t nonDigits = 0;
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        if (check)
            nonDigits += countNonDigits(buffer, buffer + n);
    }
    keptNonDigits = nonDigits;
    return n == 0 ? 0 : 1;
}
