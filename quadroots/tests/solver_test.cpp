#include "solver.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

std::string message(double a, double b, double c)
{
    MessageBuffer buffer;
    return std::string(rootsMessage(a, b, c, buffer));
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
        {1, 1e200, 1, "Корни уравнения: -0.00, -inf"}, // b² overflows; c/q still gives the small root
    };
    for (const SolverCase &c : cases)
        EXPECT_EQ(message(c.a, c.b, c.c), c.sentence) << c.a << ' ' << c.b << ' ' << c.c;
}

TEST(RootsMessage, InfinitiesFollowIeeeArithmetic)
{
    const SolverCase cases[] = {
        {inf, 1, 1, "Корней нет"},
        {1, inf, inf, "Корней нет"}, // inf - inf: a discriminant that is not a number
        {1, inf, 1, "Корни уравнения: -nan, -inf"},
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

} // namespace
