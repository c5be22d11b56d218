// Reads coefficients.txt in the current directory to its end through a
// buffer of the size quadroots reads with, and does nothing with the bytes:
// what reading a large file takes, for bench/run to set quadroots beside.
#include "reader.h"

#include <fcntl.h>
#include <unistd.h>

int main()
{
    const int fd = open("coefficients.txt", O_RDONLY);
    if (fd < 0)
        return 1;
    static char buffer[readBufferSize];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    }
    return n == 0 ? 0 : 1;
}
