#include "solver.h"

#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char infinitelyMany[] = "Уравнение имеет бесконечно много решений.";
constexpr char noSolution[] = "Уравнение не имеет решений.";
constexpr char noRoots[] = "Корней нет";
constexpr char oneSolution[] = "Уравнение имеет одно решение: x = %.2lf";
constexpr char oneRoot[] = "Корень один: %0.2lf";
constexpr char twoRootsFormat[] = "Корни уравнения: %0.2lf, %0.2lf";

static_assert(sizeof twoRootsFormat + 2 * maxNumberLength <= messageCapacity, "the longest sentence fits");

std::string_view printed(const MessageBuffer &buffer, int length)
{
    return {buffer.data(), static_cast<std::size_t>(length)};
}

// x1 is the root with +√D. The textbook formula loses the root of smaller
// magnitude to cancellation when b² dwarfs 4ac; Vieta's relation x1·x2 = c/a
// gives it from the other one. Infinite coefficients and a zero b or c keep
// the textbook roots.
std::string_view twoRoots(double a, double b, double c, double D, MessageBuffer &buffer)
{
    double s = std::sqrt(D);
    double x1 = (s - b) / (a + a);
    double x2 = (-b - s) / (a + a);
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && b != 0 && c != 0) {
        double q = -(b + std::copysign(s, b)) / 2;
        if (b > 0)
            x1 = c / q;
        else
            x2 = c / q;
    }
    return printed(buffer, std::snprintf(buffer.data(), buffer.size(), twoRootsFormat, x1, x2));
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

std::string_view rootsMessage(double a, double b, double c, MessageBuffer &buffer)
{
    if (a == 0) {
        if (b == 0)
            return c == 0 ? infinitelyMany : noSolution;
        double x = -c / b;
        return printed(buffer, std::snprintf(buffer.data(), buffer.size(), oneSolution, x));
    }

    double D = std::pow(b, 2) - (4 * a) * c;
    if (std::isnan(D) || D < 0)
        return noRoots;
    if (D == 0) {
        double x = -b / (a + a);
        return printed(buffer, std::snprintf(buffer.data(), buffer.size(), oneRoot, x));
    }
    return twoRoots(a, b, c, D, buffer);
}

void writeResult(const char *name, std::string_view message)
{
    int fd = open(name, O_RDWR | O_CREAT | O_TRUNC, 0700);
    if (fd < 0)
        return;
    writeAll(fd, message);
    close(fd);
}

int writeRootsToFile(const char *name, double a, double b, double c)
{
    MessageBuffer buffer;
    writeResult(name, rootsMessage(a, b, c, buffer));
    return 0;
}
