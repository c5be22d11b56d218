#include "solver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char infinitelyMany[] = "Уравнение имеет бесконечно много решений.";
constexpr char noSolution[] = "Уравнение не имеет решений.";
constexpr char noRoots[] = "Корней нет";
// The sentences with numbers, each up to its first number.
constexpr char oneSolution[] = "Уравнение имеет одно решение: x = ";
constexpr char oneRoot[] = "Корень один: ";
constexpr char twoRoots[] = "Корни уравнения: ";
constexpr char separator[] = ", ";

static_assert(sizeof twoRoots - 1 + 2 * maxNumberLength + sizeof separator - 1 <= messageCapacity,
              "the longest sentence fits");
static_assert(sizeof oneSolution - 1 + maxNumberLength <= messageCapacity, "and the linear one");

char *put(const char *text, char *out)
{
    return std::copy_n(text, std::strlen(text), out);
}

std::string_view written(const MessageBuffer &buffer, const char *end)
{
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// x as "%.2f" prints it, at out in buffer. The sign of a NaN is the
// processor's choice: x86 makes it negative, most others positive. It
// prints as -nan on every machine, as on x86-64.
char *printDouble(double x, MessageBuffer &buffer, char *out)
{
    const double shown = std::isnan(x) ? std::copysign(x, -1.0) : x;
    const auto room = static_cast<std::size_t>(buffer.data() + buffer.size() - out);
    return out + std::snprintf(out, room, "%.2f", shown);
}

// The sentence for a ≠ 0 and an infinite coefficient, by IEEE arithmetic:
// D = b² - (4a)·c, a D that is not a number counting as negative, and x1
// the root with +√D.
std::string_view ieeeQuadratic(double a, double b, double c, MessageBuffer &buffer)
{
    const double D = b * b - (4 * a) * c;
    if (std::isnan(D) || D < 0)
        return noRoots;
    if (D == 0)
        return written(buffer, printDouble(-b / (a + a), buffer, put(oneRoot, buffer.data())));
    const double s = std::sqrt(D);
    char *out = printDouble((s - b) / (a + a), buffer, put(twoRoots, buffer.data()));
    return written(buffer, printDouble((-b - s) / (a + a), buffer, put(separator, out)));
}

// The sentence for a ≠ 0 and finite coefficients, from the digits.
std::string_view exactQuadratic(const std::array<Decimal, 3> &abc, MessageBuffer &buffer)
{
    const int sign = discriminantSign(abc);
    if (sign < 0)
        return noRoots;
    if (sign == 0)
        return written(buffer, printDoubleRoot(abc, put(oneRoot, buffer.data())));
    return written(buffer, printTwoRoots(abc, separator, put(twoRoots, buffer.data())));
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
    const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
    // A finite coefficient is zero exactly when its digits are: the
    // smallest that are not, 10^-308, give a double above zero.
    if (a == 0) {
        if (b == 0)
            return c == 0 ? infinitelyMany : noSolution;
        char *out = put(oneSolution, buffer.data());
        return written(buffer,
                       finite ? printLinearSolution(abc.written, out) : printDouble(-c / b, buffer, out));
    }
    return finite ? exactQuadratic(abc.written, buffer) : ieeeQuadratic(a, b, c, buffer);
}

void writeResult(const char *name, std::string_view message)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0700);
    if (fd < 0)
        return;
    writeAll(fd, message);
    close(fd);
}

int writeRootsToFile(const char *name, const Coefficients &abc)
{
    MessageBuffer buffer;
    writeResult(name, rootsMessage(abc, buffer));
    return 0;
}
