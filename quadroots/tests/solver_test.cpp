#include "solver.h"

#include <array>
#include <cmath>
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

std::string message(double a, double b, double c)
{
    MessageBuffer buffer;
    return std::string(rootsMessage(a, b, c, std::nullopt, buffer));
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
        {0, 2, 0, "Уравнение имеет одно решение: x = -0.00"},
        {1, 0, 0, "Корень один: -0.00"},
        {1, 1.0005, 0, "Корни уравнения: 0.00, -1.00"},     // printf rounds 1.0005's exact double
        {1e-20, 0, -1e-20, "Корни уравнения: 1.00, -1.00"}, // a tiny a is not zero
    };
    for (const SolverCase &c : cases)
        EXPECT_EQ(message(c.a, c.b, c.c), c.sentence) << c.a << ' ' << c.b << ' ' << c.c;
}

TEST(RootsMessage, SmallerRootSurvivesCancellation)
{
    const SolverCase cases[] = {
        // The textbook formula prints 0.00 for the first root here.
        {1e-20, 2, 1, "Корни уравнения: -0.50, -200000000000000000000.00"},
        {1e-20, -2, 1, "Корни уравнения: 200000000000000000000.00, 0.50"},
        {1, -1e9, 1, "Корни уравнения: 1000000000.00, 0.00"},
    };
    for (const SolverCase &c : cases)
        EXPECT_EQ(message(c.a, c.b, c.c), c.sentence) << c.a << ' ' << c.b << ' ' << c.c;
    // b² overflows here: both roots still come out, the large one in full.
    EXPECT_EQ(message(1, 1e200, 1), "Корни уравнения: -0.00, " + fixed(-1e200));
}

struct SignedCase {
    double a, b, c;
    int exactSign;
    const char *sentence;
};

TEST(RootsMessage, TheExactSignPicksTheCaseOfFiniteCoefficients)
{
    const SignedCase cases[] = {
        {1, 1.4, 0.49, 0, "Корень один: -0.70"},            // D in doubles is below 0
        {1, 1.4, 0.49, 1, "Корни уравнения: -0.70, -0.70"}, // √max(D, 0)
        {1, 0.2, 0.01, 0, "Корень один: -0.10"},            // and above
        {1, 0.2, 0.01, -1, "Корней нет"},
        {947382, -155355489888, 6368953663448449, -1, "Корней нет"}, // and 0
        {1, -3, 2, 1, "Корни уравнения: 2.00, 1.00"},
        // Rescaled: b² is below the smallest double.
        {1e-200, -2e-250, 1e-300, 0, "Корень один: 0.00"},
        {1e-200, -2e-250, 1e-300, -1, "Корней нет"},
        {1e300, 2e300, 1e300, 0, "Корень один: -1.00"}, // (4a)·c overflows
        {1e300, 2e300, 1e300, -1, "Корней нет"},
        // Infinite coefficients keep IEEE arithmetic, whatever the sign.
        {1, inf, 1, 0, "Корни уравнения: -nan, -inf"},
        {inf, 1, 1, 1, "Корней нет"},
    };
    for (const SignedCase &c : cases) {
        MessageBuffer buffer;
        EXPECT_EQ(rootsMessage(c.a, c.b, c.c, c.exactSign, buffer), c.sentence)
            << c.a << ' ' << c.b << ' ' << c.c << ' ' << c.exactSign;
    }
}

TEST(RootsMessage, InfinitiesFollowIeeeArithmetic)
{
    const SolverCase cases[] = {
        {inf, 1, 1, "Корней нет"},
        {1, inf, inf, "Корней нет"}, // inf - inf: a discriminant that is not a number
        {1, inf, 1, "Корни уравнения: -nan, -inf"},
        {1, 1, -inf, "Корни уравнения: inf, -inf"}, // finite a and b, c infinite
        {1.7e308, inf, 1e-10, "Корней нет"},        // (4a)·c is finite, 4·(a·c) is not
        {0, inf, 1, "Уравнение имеет одно решение: x = -0.00"},
        {0, 1e-300, -1e300, "Уравнение имеет одно решение: x = inf"},
        {0, 0, inf, "Уравнение не имеет решений."},
    };
    for (const SolverCase &c : cases)
        EXPECT_EQ(message(c.a, c.b, c.c), c.sentence) << c.a << ' ' << c.b << ' ' << c.c;
}

TEST(RootsMessage, LargestRootsPrintInFull)
{
    // Roots near ±1.26e308 print all 309 integer digits; the buffer holds both.
    const std::string sentence = message(1e-308, 0, -1.6e308);
    const std::string prefix = "Корни уравнения: ";
    ASSERT_EQ(sentence.substr(0, prefix.size()), prefix);
    const std::string roots = sentence.substr(prefix.size());
    const std::size_t comma = roots.find(", ");
    ASSERT_NE(comma, std::string::npos);
    EXPECT_EQ(roots.substr(0, comma).size(), 309u + 3u);
    EXPECT_EQ(roots[comma + 2], '-');
    EXPECT_EQ(roots.substr(comma + 3), roots.substr(0, comma));
    EXPECT_LE(sentence.size() + 1, messageCapacity);
}

constexpr double largest = std::numeric_limits<double>::max();
constexpr double smallest = std::numeric_limits<double>::min();
constexpr double tiniest = std::numeric_limits<double>::denorm_min();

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
        {1e-300, 1e-160, 0, {0, -1e140}},      // b² subnormal, not zero, and no 4ac beside it
        {1e30, 1e-170, 0, {0, -1e-200}},       // the same with a large a
        {-1, -1e-300, 1e300, {-1e150, 1e150}}, // b rescaled to -0: Vieta's root by its sign bit
        // Subnormal coefficients.
        {tiniest, 0, -tiniest, {1, -1}},
        {tiniest, -2 * tiniest, tiniest, {1}},
        {tiniest, 3 * tiniest, 2 * tiniest, {-1, -2}},
        {1e-320, -1, 0, {inf, 0}}, // a root beyond the largest double
        {1e-310, 1, -1e-310, {1e-310, -inf}},
        {smallest, smallest, smallest, {}},
    };
    for (const ExactCase &c : cases)
        EXPECT_EQ(unlessRoots(c.a, c.b, c.c, c.roots), "") << c.a << ' ' << c.b << ' ' << c.c;
}

TEST(RootsMessage, LinearCaseAtTheRangeEdges)
{
    const ExactCase cases[] = {
        {0, 1e-300, -1e300, {inf}},    {0, largest, tiniest, {-0.0}}, {0, tiniest, -tiniest, {1}},
        {0, -tiniest, largest, {inf}}, {0, 1e-308, 2e-308, {-2}},
    };
    for (const ExactCase &c : cases) {
        const std::string sentence = message(c.a, c.b, c.c);
        const std::string prefix = "Уравнение имеет одно решение: x = ";
        ASSERT_TRUE(sentence.starts_with(prefix)) << sentence;
        EXPECT_TRUE(sameRoot(std::strtod(sentence.c_str() + prefix.size(), nullptr), c.roots[0])) << sentence;
    }
}

TEST(RootsMessage, EquationsBuiltFromExactRootsAcrossTheRange)
{
    // a·(x - r1)·(x - r2) with a = ±2^e, r1 = 2^p and r2 = ±2^(p - d): its
    // coefficients are exact while the roots are within 52 binary places,
    // and further apart within a unit of the last place.
    std::vector<std::string> wrong;
    int checked = 0;
    for (int e = -1022; e <= 1023; e += 31)
        for (int p = -1074; p <= 1023; p += 23)
            for (int d : {0, 1, 2, 17, 52, 60, 400, 1500})
                for (double sign : {1.0, -1.0})
                    for (double other : {1.0, -1.0}) {
                        const double r1 = std::ldexp(1, p);
                        const double r2 = other * std::ldexp(1, p - d);
                        const double a = sign * std::ldexp(1, e);
                        const double b = -a * (r1 + r2);
                        const double c = a * (r1 * r2);
                        if (r2 == 0 || std::fabs(c) < smallest || std::fabs(c) > largest ||
                            std::fabs(b) > largest || (b != 0 && std::fabs(b) < smallest))
                            continue;
                        std::vector<double> roots = {std::max(r1, r2), std::min(r1, r2)};
                        if (sign < 0)
                            std::swap(roots[0], roots[1]);
                        if (r1 == r2)
                            roots.pop_back();
                        ++checked;
                        const std::string sentence = unlessRoots(a, b, c, roots);
                        if (!sentence.empty() && wrong.size() < 5)
                            wrong.push_back(fixed(e) + " " + fixed(p) + " " + fixed(d) + ": " + sentence);
                    }
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

} // namespace
