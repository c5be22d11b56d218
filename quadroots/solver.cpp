#include "solver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

char *put(std::string_view text, char *out)
{
    return std::copy_n(text.data(), text.size(), out);
}

std::string_view written(const MessageBuffer &buffer, const char *end)
{
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// x printed to printedPlaces places, at out in buffer. The sign of a NaN is
// the processor's choice: x86 makes it negative, most others positive. It
// prints as -nan on every machine, as on x86-64.
char *printDouble(double x, MessageBuffer &buffer, char *out)
{
    const double shown = std::isnan(x) ? std::copysign(x, -1.0) : x;
    const auto room = static_cast<std::size_t>(buffer.data() + buffer.size() - out);
    return out + std::snprintf(out, room, "%.*f", static_cast<int>(printedPlaces), shown);
}

// The sentence for a ≠ 0 and an infinite coefficient, by IEEE arithmetic:
// D = b² − (4a)·c. A field being infinite, D is +∞, −∞ or NaN, never a
// finite number: no roots when it is −∞ or NaN, which counts as negative,
// else two, x1 the one with +√D, each of them ±inf or nan.
std::string_view ieeeQuadratic(double a, double b, double c, MessageBuffer &buffer)
{
    const double D = b * b - (4 * a) * c;
    if (std::isnan(D) || D < 0)
        return noRoots;
    const double s = std::sqrt(D);
    char *out = printDouble((s - b) / (a + a), buffer, put(twoRoots, buffer.data()));
    return written(buffer, printDouble((-b - s) / (a + a), buffer, put(rootSeparator, out)));
}

// The sentence for finite coefficients, a or b not zero: that of the
// linear equation for a = 0, else that of the roots' count.
std::string_view exactSentence(const Coefficients &abc, MessageBuffer &buffer)
{
    const Solutions solutions = solveExactly(abc.written);
    if (solutions.count == 0)
        return noRoots;
    const std::string_view start = abc.a == 0 ? oneSolution : solutions.count == 1 ? oneRoot : twoRoots;
    char *out = put(solutions.numbers[0].shown(), put(start, buffer.data()));
    if (solutions.count == 2)
        out = put(solutions.numbers[1].shown(), put(rootSeparator, out));
    return written(buffer, out);
}

// Writes all of bytes, short only on an error.
void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

std::string_view rootsMessage(const Coefficients &abc, MessageBuffer &buffer)
{
    const double a = abc.a;
    const double b = abc.b;
    const double c = abc.c;
    // A finite coefficient is zero exactly when its digits are: the
    // smallest that are not, 10^-lastFinitePlace, give a double above zero.
    if (a == 0 && b == 0)
        return c == 0 ? infinitelyMany : noSolution;
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c))
        return exactSentence(abc, buffer);
    if (a == 0)
        return written(buffer, printDouble(-c / b, buffer, put(oneSolution, buffer.data())));
    return ieeeQuadratic(a, b, c, buffer);
}

void writeResult(const char *name, std::string_view message)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0700);
    if (fd < 0)
        return;
    writeAll(fd, message);
    // Closed before the program ends and the console message leaves the
    // stdout buffer: with standard output closed, the file may have taken
    // descriptor 1, and the message must not land in it.
    close(fd);
}

int writeRootsToFile(const char *name, const Coefficients &abc)
{
    MessageBuffer buffer;
    writeResult(name, rootsMessage(abc, buffer));
    return 0;
}
