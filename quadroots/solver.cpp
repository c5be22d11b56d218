#include "solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char infinitelyMany[] = "Уравнение имеет бесконечно много решений.";
constexpr char noSolution[] = "Уравнение не имеет решений.";
constexpr char noRoots[] = "Корней нет";
// "%.2lf" and "%0.2lf" are one conversion: l means nothing before f, and a
// 0 flag pads only up to a field width, of which there is none.
constexpr char oneSolution[] = "Уравнение имеет одно решение: x = %.2lf";
constexpr char oneRoot[] = "Корень один: %0.2lf";
constexpr char twoRootsFormat[] = "Корни уравнения: %0.2lf, %0.2lf";

static_assert(sizeof twoRootsFormat + 2 * maxNumberLength <= messageCapacity, "the longest sentence fits");

// The sign of a NaN is the processor's choice: x86 makes it negative, most
// others positive. It prints as -nan on every machine, as on x86-64.
double shown(double x)
{
    return std::isnan(x) ? std::copysign(x, -1.0) : x;
}

// The sentence format filled with the roots, printed into buffer.
template <typename... Roots>
std::string_view printed(MessageBuffer &buffer, const char *format, Roots... roots)
{
    const int length = std::snprintf(buffer.data(), buffer.size(), format, shown(roots)...);
    return {buffer.data(), static_cast<std::size_t>(length)};
}

// The powers of two that turn the roots computed from the coefficients
// passed into the roots wanted: 2^textbookRoots for (-b ± √D) / 2a and
// 2^vietaRoot for Vieta's c / q; both 0 when nothing was rescaled.
struct Scale {
    int textbookRoots;
    int vietaRoot;
};

// The sign of D in doubles, a D that is not a number counting as negative.
int roundedSign(double D)
{
    if (std::isnan(D) || D < 0)
        return -1;
    return D == 0 ? 0 : 1;
}

// The sentence for a·x² + b·x + c = 0 with discriminant D, the case the
// sign of the exact discriminant when it is known, the roots scaled as
// scale says. x1 is the root with +√D, a D rounded below zero counting as
// 0. The textbook formula loses the root of smaller magnitude to
// cancellation when b² dwarfs 4ac; with vieta, the relation x1·x2 = c/a
// gives it from the other one.
std::string_view quadraticMessage(double a, double b, double c, double D, std::optional<int> exactSign,
                                  Scale scale, bool vieta, MessageBuffer &buffer)
{
    const int sign = exactSign.value_or(roundedSign(D));
    if (sign < 0)
        return noRoots;
    if (sign == 0) {
        const double x = std::scalbn(-b / (a + a), scale.textbookRoots);
        return printed(buffer, oneRoot, x);
    }
    const double s = std::sqrt(std::max(D, 0.0));
    double x1 = std::scalbn((s - b) / (a + a), scale.textbookRoots);
    double x2 = std::scalbn((-b - s) / (a + a), scale.textbookRoots);
    if (vieta) {
        // The stable form of the formula: q / a is the root of larger
        // magnitude, its -b and ∓√D of one sign so that nothing cancels,
        // and c / q is the other one.
        const double q = -(b + std::copysign(s, b)) / 2;
        const double small = std::scalbn(c / q, scale.vietaRoot);
        if (std::signbit(b))
            x2 = small;
        else
            x1 = small;
    }
    return printed(buffer, twoRootsFormat, x1, x2);
}

// A finite non-zero x as m·2^e with 1 <= |m| < 2; exact, subnormals too.
struct Split {
    double m;
    int e;
};

Split split(double x)
{
    const int e = std::ilogb(x);
    return {std::scalbn(x, -e), e};
}

// ceil(n / 2), negative n too: an arithmetic shift right rounds down, as
// C++20 defines it for negative numbers, where n / 2 would round toward 0.
int halfRoundedUp(int n)
{
    return (n + 1) >> 1;
}

// The same equation for finite a, b, c whose discriminant leaves the range
// of doubles, solved on the mantissas of a and c and on b' = b / 2^s, with
// s chosen from the binary exponents so that the larger of b'² and
// 4·ma·mc·2^(ea + ec - 2s) = 4ac / 2^(2s) lies between 1 and 16; the
// smaller one may underflow where it cannot change D' = D / 2^(2s). Then
// x = (-b' ± √D') / (2·ma) · 2^(s - ea) and c / q = mc / q' · 2^(ec - s).
// Scaling by powers of two is exact, so where nothing over- or underflowed
// this gives the bits of the plain formulas.
std::string_view rescaledMessage(double a, double b, double c, std::optional<int> exactSign,
                                 MessageBuffer &buffer)
{
    const Split sa = split(a);
    const Split sb = b != 0 ? split(b) : Split{b, 0};
    const Split sc = c != 0 ? split(c) : Split{c, 0};
    // At s = half the 4ac term is at least 2, at s = sb.e b'² is at least 1.
    const int half = halfRoundedUp(sa.e + sc.e);
    int s = 0;
    if (b == 0)
        s = half; // only 4ac is there
    else if (c == 0)
        s = sb.e; // only b²
    else
        s = std::max(sb.e, half);

    const double bs = std::scalbn(b, -s);
    const double D = bs * bs - std::scalbn(4 * sa.m * sc.m, sa.e + sc.e - 2 * s);
    return quadraticMessage(sa.m, bs, sc.m, D, exactSign, {s - sa.e, sc.e - s}, b != 0 && c != 0, buffer);
}

// Whether computing D = b² - (4a)·c for finite a, b, c left the range of
// doubles: an overflow anywhere shows as an infinite or NaN D, and b² or
// (4a)·c below the smallest normal double has lost precision.
bool outOfRange(double b, double c, double b2, double ac4, double D)
{
    constexpr double smallest = std::numeric_limits<double>::min();
    return !std::isfinite(D) || (b != 0 && b2 < smallest) || (c != 0 && std::fabs(ac4) < smallest);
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

std::string_view rootsMessage(double a, double b, double c, std::optional<int> exactSign,
                              MessageBuffer &buffer)
{
    if (a == 0) {
        if (b == 0)
            return c == 0 ? infinitelyMany : noSolution;
        return printed(buffer, oneSolution, -c / b);
    }

    const double b2 = b * b;
    const double ac4 = (4 * a) * c;
    const double D = b2 - ac4;
    // Infinite coefficients keep the plain IEEE arithmetic.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return quadraticMessage(a, b, c, D, std::nullopt, {0, 0}, false, buffer);
    if (outOfRange(b, c, b2, ac4, D))
        return rescaledMessage(a, b, c, exactSign, buffer);
    return quadraticMessage(a, b, c, D, exactSign, {0, 0}, b != 0 && c != 0, buffer);
}

void writeResult(const char *name, std::string_view message)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0700);
    if (fd < 0)
        return;
    writeAll(fd, message);
    close(fd);
}

int writeRootsToFile(const char *name, double a, double b, double c, int exactSign)
{
    MessageBuffer buffer;
    writeResult(name, rootsMessage(a, b, c, exactSign, buffer));
    return 0;
}
