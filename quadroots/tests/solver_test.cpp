#include "named.h"
#include "reader.h"
#include "solver.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The sentence for the content of a coefficient file.
std::string message(const std::string &content)
{
    const std::optional<Coefficients> abc = parseCoefficients(content);
    if (!abc)
        return "invalid";
    MessageBuffer buffer;
    return std::string(rootsMessage(*abc, buffer));
}

// The places after the point that the exact value of a finite x takes:
// those of the lowest set bit of its mantissa.
int placesOf(double x)
{
    int e = 0;
    auto mantissa = static_cast<std::int64_t>(std::ldexp(std::frexp(x, &e), 53));
    e -= 53;
    for (; mantissa != 0 && mantissa % 2 == 0; mantissa /= 2)
        ++e;
    return std::max(-e, 0);
}

// A field that reads as x: the exact decimal value of a finite x, which
// the reader keeps to its 308th place, or 400 nines for an infinite one.
std::string field(double x)
{
    if (std::isinf(x))
        return (x < 0 ? "-" : "") + std::string(400, '9');
    std::array<char, 1500> text{};
    const int n = std::snprintf(text.data(), text.size(), "%.*f", placesOf(x), x);
    return {text.data(), static_cast<std::size_t>(n)};
}

std::string message(double a, double b, double c)
{
    return message(field(a) + " " + field(b) + " " + field(c));
}

std::string zeros(std::size_t n)
{
    return std::string(n, '0');
}

// x as "%.2f" prints it.
std::string fixed(double x)
{
    std::array<char, 512> text{};
    const int n = std::snprintf(text.data(), text.size(), "%.2f", x);
    return {text.data(), static_cast<std::size_t>(n)};
}

struct SolverCase {
    double a, b, c;
    const char *sentence;
};

TEST(RootsMessage, OneSentenceForEachCase)
{
    const SolverCase cases[] = {
        {1, -3, 2, "Корни уравнения: 2.00, 1.00"},
        {1, 2, -3, "Корни уравнения: 1.00, -3.00"},
        {2, 0, -8, "Корни уравнения: 2.00, -2.00"},
        {-1, 0, 4, "Корни уравнения: -2.00, 2.00"}, // x1 is the root with +√D
        {1, -2, 1, "Корень один: 1.00"},
        {2, -4, 2, "Корень один: 1.00"}, // -b / (a + a), not -b / 2 · a
        {1, 0, 1, "Корней нет"},
        {0, 2, -4, "Уравнение имеет одно решение: x = 2.00"},
        {0, 0, 0, "Уравнение имеет бесконечно много решений."},
        {-0.0, -0.0, -0.0, "Уравнение имеет бесконечно много решений."},
        {0, 0, 5, "Уравнение не имеет решений."},
        {0, 3, 1, "Уравнение имеет одно решение: x = -0.33"},
        {0, 2, 0, "Уравнение имеет одно решение: x = 0.00"}, // an exact zero has no sign
        {1, 0, 0, "Корень один: 0.00"},
        {1, 1.0005, 0, "Корни уравнения: 0.00, -1.00"},     // the double of 1.0005 is below it
        {1e-20, 0, -1e-20, "Корни уравнения: 1.00, -1.00"}, // a tiny a is not zero
    };
    for (const SolverCase &c : cases)
        EXPECT_EQ(message(c.a, c.b, c.c), c.sentence) << c.a << ' ' << c.b << ' ' << c.c;
}

struct ContentCase {
    std::string content;
    std::string sentence;
};

TEST(RootsMessage, SmallerRootSurvivesCancellation)
{
    const ContentCase cases[] = {
        // -b - √D and -b + √D of doubles print 0.00 for the first root here.
        {"0.00000000000000000001 2 1", "Корни уравнения: -0.50, -199999999999999999999.50"},
        {"0.00000000000000000001 -2 1", "Корни уравнения: 199999999999999999999.50, 0.50"},
        {"1 -1000000000 1", "Корни уравнения: 1000000000.00, 0.00"},
        // b² beyond the largest double: both roots still come out, the
        // large one in full.
        {"1 1" + zeros(200) + " 1", "Корни уравнения: -0.00, -1" + zeros(200) + ".00"},
    };
    for (const ContentCase &c : cases)
        EXPECT_EQ(message(c.content), c.sentence) << named(c.content);
}

TEST(RootsMessage, TheDigitsPickTheCaseOfFiniteCoefficients)
{
    const std::string inf = std::string(400, '9');
    const ContentCase cases[] = {
        {"1 1.4 0.49", "Корень один: -0.70"},                    // D in doubles is below 0
        {"1 0.2 0.01", "Корень один: -0.10"},                    // and above
        {"947382 -155355489888 6368953663448449", "Корней нет"}, // and 0
        // b² below the smallest double, and (4a)·c beyond the largest.
        {"0." + zeros(199) + "1 -0." + zeros(249) + "2 0." + zeros(299) + "1", "Корень один: 0.00"},
        {"1" + zeros(300) + " 2" + zeros(300) + " 1" + zeros(300), "Корень один: -1.00"},
        {"1" + zeros(300) + " 2" + zeros(300) + " 1" + zeros(299) + "1", "Корней нет"},
        // Infinite coefficients keep IEEE arithmetic.
        {"1 " + inf + " 1", "Корни уравнения: -nan, -inf"},
        {inf + " 1 1", "Корней нет"},
    };
    for (const ContentCase &c : cases)
        EXPECT_EQ(message(c.content), c.sentence) << named(c.content);
}

TEST(RootsMessage, InfinitiesFollowIeeeArithmetic)
{
    const SolverCase cases[] = {
        {inf, 1, 1, "Корней нет"},
        {1, inf, inf, "Корней нет"}, // inf - inf: a discriminant that is not a number
        {1, inf, 1, "Корни уравнения: -nan, -inf"},
        {1, 1, -inf, "Корни уравнения: inf, -inf"}, // finite a and b, c infinite
        {-1, -inf, 1, "Корни уравнения: -inf, -nan"},
        {1.7e308, inf, 1e-10, "Корней нет"}, // (4a)·c is finite, 4·(a·c) is not
        {0, inf, 1, "Уравнение имеет одно решение: x = -0.00"},
        {0, -inf, 1, "Уравнение имеет одно решение: x = 0.00"},
        {0, 1, -inf, "Уравнение имеет одно решение: x = inf"},
        {0, 0, inf, "Уравнение не имеет решений."},
        {inf, 0, 0, "Корней нет"}, // (4a)·c is inf · 0
    };
    for (const SolverCase &c : cases)
        EXPECT_EQ(message(c.a, c.b, c.c), c.sentence) << c.a << ' ' << c.b << ' ' << c.c;
}

TEST(RootsMessage, LargestRootsPrintInFull)
{
    // Roots near ±1.26e308 print all 309 integer digits; the buffer holds both.
    const std::string smallest = "0." + zeros(307) + "1";
    const std::string sentence = message(smallest + " 0 -16" + zeros(307));
    const std::string prefix = "Корни уравнения: ";
    ASSERT_EQ(sentence.substr(0, prefix.size()), prefix);
    const std::string roots = sentence.substr(prefix.size());
    const std::size_t comma = roots.find(", ");
    ASSERT_NE(comma, std::string::npos);
    EXPECT_EQ(roots.substr(0, comma).size(), 309u + 3u);
    EXPECT_EQ(roots[comma + 2], '-');
    EXPECT_EQ(roots.substr(comma + 3), roots.substr(0, comma));
    EXPECT_LE(sentence.size() + 1, messageCapacity);
    // A root of 617 integer digits, the most that finite fields give.
    const std::string longest = message(smallest + " -16" + std::string(307, '9') + " -1");
    EXPECT_EQ(longest, prefix + "16" + std::string(307, '9') + zeros(308) + ".00, -0.00");
}

constexpr double largest = std::numeric_limits<double>::max();
constexpr double smallest = std::numeric_limits<double>::min();

// The roots a sentence states: none, one or two, in its order.
std::optional<std::vector<double>> statedRoots(const std::string &sentence)
{
    if (sentence == "Корней нет")
        return std::vector<double>{};
    for (const std::string prefix : {"Корень один: ", "Корни уравнения: "}) {
        if (!sentence.starts_with(prefix))
            continue;
        std::vector<double> roots;
        const char *p = sentence.c_str() + prefix.size();
        for (;;) {
            char *end = nullptr;
            roots.push_back(std::strtod(p, &end));
            if (end == p)
                return std::nullopt;
            if (*end == '\0')
                return roots;
            if (std::string_view(end).substr(0, 2) != ", ")
                return std::nullopt;
            p = end + 2;
        }
    }
    return std::nullopt;
}

// Whether a printed root is the exact one: within the 0.005 of printing
// and a few units in the last place; beyond the largest double, infinite.
bool sameRoot(double printed, double exact)
{
    if (std::isinf(exact))
        return printed == exact;
    return std::fabs(printed - exact) <= 0.005 + std::fabs(exact) * 0x1p-50;
}

// The sentence for a, b, c states the exact roots, x1 (the one with +√D)
// first, or no root at all. Empty when it does; else what it says.
std::string unlessRoots(double a, double b, double c, const std::vector<double> &exact)
{
    const std::string sentence = message(a, b, c);
    const std::optional<std::vector<double>> roots = statedRoots(sentence);
    bool same = roots && roots->size() == exact.size();
    for (std::size_t i = 0; same && i < exact.size(); ++i)
        same = sameRoot((*roots)[i], exact[i]);
    return same ? "" : sentence.substr(0, 120);
}

struct ExactCase {
    double a, b, c;
    std::vector<double> roots;
};

TEST(RootsMessage, ExactRootsWhereTheDiscriminantLeavesTheRange)
{
    const double golden = (std::sqrt(5.0) - 1) / 2; // the root of x² + x - 1 with +√D
    const ExactCase cases[] = {
        // b² overflows: the roots are -1/b and -b.
        {1, 1e155, 1, {-1e-155, -1e155}},
        {1, -1e155, 1, {1e155, 1e-155}},
        {-1, 1e155, -1, {1e-155, 1e155}},
        {1, 1.34e154, 1, {-1 / 1.34e154, -1.34e154}}, // b² just below the largest double
        {1, 1.35e154, 1, {-1 / 1.35e154, -1.35e154}}, // and just above
        {1, largest, -largest, {1, -largest}},
        // (4a)·c or 4a overflows.
        {1e154, 1, -1e154, {1, -1}},
        {1e300, 0, -1e300, {1, -1}},
        {-1e300, 0, 1e300, {-1, 1}},
        {1e300, 0, 1e300, {}},
        {6e153, 0, -6e153, {1, -1}}, // (4a)·c just inside
        {8e153, 0, -8e153, {1, -1}}, // and just outside
        {1.5e308, 1, 0, {0, -1 / 1.5e308}},
        {1.5e308, -1, 0, {1 / 1.5e308, 0}},
        {1.5e308, 0, 0, {0}},
        {largest, largest, largest, {}},
        {largest, 2 * (largest / 2), largest / 4, {-0.5}},
        // b² or (4a)·c below the smallest normal double.
        {1e-163, 1e-163, -1e-163, {golden, -1 - golden}},
        {-1e-163, -1e-163, 1e-163, {-1 - golden, golden}},
        {1e-300, 0, 1e-300, {}},
        {1e-300, 0, -1e-300, {1, -1}},
        {1.5e-154, 1.5e-154, -1.5e-154, {golden, -1 - golden}}, // b² just inside
        {1e-154, 1e-154, -1e-154, {golden, -1 - golden}},       // and just outside
        {1, 1e-160, -1, {1, -1}},
        {1, 1e-160, 1, {}},
        {1e-200, 1, 1e-200, {-1e-200, -1e200}},
        {1e-300, 1e-160, 0, {0, -1e140}}, // b² subnormal, not zero, and no 4ac beside it
        {1e30, 1e-170, 0, {0, -1e-200}},  // the same with a large a
        {-1, -1e-300, 1e300, {-1e150, 1e150}},
        {smallest, smallest, smallest, {}},
    };
    for (const ExactCase &c : cases)
        EXPECT_EQ(unlessRoots(c.a, c.b, c.c, c.roots), "") << c.a << ' ' << c.b << ' ' << c.c;
}

TEST(RootsMessage, TheSmallestFieldsAndRootsBeyondTheLargestDouble)
{
    // 10^-308, the smallest field that is not zero, where doubles are
    // subnormal, and roots that no double holds.
    const std::string s = "0." + zeros(307);
    const std::string largestDigits = field(largest);
    const ContentCase cases[] = {
        {s + "1 0 -" + s + "1", "Корни уравнения: 1.00, -1.00"},
        {s + "1 -" + s + "2 " + s + "1", "Корень один: 1.00"},
        {s + "1 " + s + "3 " + s + "2", "Корни уравнения: -1.00, -2.00"},
        {s + "1 -1 0", "Корни уравнения: 1" + zeros(308) + ".00, 0.00"},
        {s + "1 1 -" + s + "1", "Корни уравнения: 0.00, -1" + zeros(308) + ".00"},
        {"0 0." + zeros(299) + "1 -1" + zeros(300),
         "Уравнение имеет одно решение: x = 1" + zeros(600) + ".00"},
        {"0 " + largestDigits + " " + s + "1", "Уравнение имеет одно решение: x = -0.00"},
        {"0 " + s + "1 -" + s + "1", "Уравнение имеет одно решение: x = 1.00"},
        {"0 -" + s + "1 " + largestDigits,
         "Уравнение имеет одно решение: x = " + largestDigits + zeros(308) + ".00"},
        {"0 " + s + "1 " + s + "2", "Уравнение имеет одно решение: x = -2.00"},
    };
    for (const ContentCase &c : cases)
        EXPECT_EQ(message(c.content), c.sentence) << named(c.content);
}

// Whether the reader keeps every digit of x's exact value: none lies past
// the 308th place.
bool keptWhole(double x)
{
    return placesOf(x) <= 308;
}

// Whether a·x² + b·x + c = 0, built below from the roots r1 and r2, has
// them for its roots and reaches the solver as written: r2 is not lost
// below the smallest double, b (unless 0) and c are normal doubles, not
// rounded among the subnormals nor overflowed, and the reader keeps every
// digit of a, b and c.
bool statesTheRoots(double a, double b, double c, double r2)
{
    const bool normalB = b == 0 || (std::fabs(b) >= smallest && std::fabs(b) <= largest);
    const bool normalC = std::fabs(c) >= smallest && std::fabs(c) <= largest;
    return r2 != 0 && normalB && normalC && keptWhole(a) && keptWhole(b) && keptWhole(c);
}

// The sweep below, one test for each distance d between the roots' binary
// exponents, so that each stays short where an emulator runs them.
class RootsAcrossTheRange : public ::testing::TestWithParam<int> {};

TEST_P(RootsAcrossTheRange, EquationsBuiltFromExactRoots)
{
    // a·(x - r1)·(x - r2) with a = ±2^e, r1 = 2^p and r2 = ±2^(p - d): its
    // coefficients are exact while the roots are within 52 binary places,
    // and further apart within a unit of the last place. Their fields are
    // their exact values, where the reader keeps them whole.
    const int d = GetParam();
    std::vector<std::string> wrong;
    int checked = 0;
    for (int e = -1022; e <= 1023; e += 31)
        for (int p = -1074; p <= 1023; p += 23)
            for (double sign : {1.0, -1.0})
                for (double other : {1.0, -1.0}) {
                    const double r1 = std::ldexp(1, p);
                    const double r2 = other * std::ldexp(1, p - d);
                    const double a = sign * std::ldexp(1, e);
                    const double b = -a * (r1 + r2);
                    const double c = a * (r1 * r2);
                    if (!statesTheRoots(a, b, c, r2))
                        continue;
                    std::vector<double> roots = {std::max(r1, r2), std::min(r1, r2)};
                    if (sign < 0)
                        std::swap(roots[0], roots[1]);
                    if (r1 == r2)
                        roots.pop_back();
                    ++checked;
                    const std::string sentence = unlessRoots(a, b, c, roots);
                    if (!sentence.empty() && wrong.size() < 5)
                        wrong.push_back(fixed(e) + " " + fixed(p) + ": " + sentence);
                }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(RootsMessage, RootsAcrossTheRange,
                         ::testing::Values(0, 1, 2, 17, 52, 60, 400, 1500));

// An infinite field beside finite ones near the top of the range: the
// roots divide by a + a, which overflows for a = 10^308 though a does not,
// and stays finite for a = 5 · 10^307 though 4a does not.
TEST(RootsMessage, InfiniteFieldBesideTheLargestFiniteOnes)
{
    const std::string infinite = std::string(310, '1');
    const ContentCase cases[] = {
        {"1" + zeros(308) + " 0 -" + infinite, "Корни уравнения: -nan, -nan"},
        {"5" + zeros(307) + " 0 -" + infinite, "Корни уравнения: inf, -inf"},
    };
    for (const ContentCase &c : cases)
        EXPECT_EQ(message(c.content), c.sentence) << named(c.content);
}

} // namespace
