#include "exact.h"
#include "named.h"
#include "pieces.h"
#include "reader.h"
#include "solver.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A decimal as sign, digits and exponent, "-125e-1" for -12.5; "0" for zero.
std::string shown(const Decimal &d)
{
    if (d.count == 0)
        return "0";
    std::string text = d.negative ? "-" : "";
    for (std::size_t i = 0; i < d.count; ++i)
        text += static_cast<char>('0' + d.digits[i]);
    return text + "e" + std::to_string(d.exponent);
}

// The decimal the reader keeps for field, as the third of a file.
std::string written(const std::string &field)
{
    const std::optional<Coefficients> triple = parseCoefficients("0 0 " + field);
    return triple ? shown(triple->written[2]) : "invalid";
}

// The sign of b² − 4ac for a quadratic's content, from the count of its
// exact roots.
int sign(std::string_view content)
{
    const std::optional<Coefficients> triple = parseCoefficients(content);
    if (!triple || triple->a == 0)
        return 2;
    return static_cast<int>(solveExactly(triple->written).count) - 1;
}

// The sentence for a file's content, the case picked as quadroots picks it.
std::string sentence(const std::optional<Coefficients> &triple)
{
    if (!triple)
        return "invalid";
    MessageBuffer buffer;
    return std::string(rootsMessage(*triple, buffer));
}

std::string sentence(std::string_view content)
{
    return sentence(parseCoefficients(content));
}

// The three decimals the reader keeps and the sentence, on one line.
std::string decimalsAndSentence(const std::optional<Coefficients> &triple)
{
    if (!triple)
        return "invalid";
    return shown(triple->written[0]) + " " + shown(triple->written[1]) + " " + shown(triple->written[2]) +
           ": " + sentence(triple);
}

std::string zeros(std::size_t n)
{
    return std::string(n, '0');
}

constexpr std::string_view twoRoots = "Корни уравнения: ";
constexpr std::string_view noRoots = "Корней нет";

struct WrittenCase {
    std::string field;
    std::string decimal;
};

TEST(WrittenDecimal, SignificantDigitsAndTheirExponent)
{
    const WrittenCase cases[] = {
        {"12.5", "125e-1"},
        {"-12.5", "-125e-1"},
        {"100", "1e2"},
        {"1200.0300", "120003e-2"},
        {"-0.050", "-5e-2"},
        {".5", "5e-1"},
        {"0", "0"},
        {"-0", "0"},
        {"-", "0"},
        {".", "0"},
        {"", "0"},
        {"1." + zeros(307) + "1", "1" + zeros(307) + "1e-308"},
        {"1." + zeros(308) + "1", "1e0"}, // place 309 is past the double's too
        {"0." + zeros(308) + "1", "0"},
        {zeros(5000) + "1" + zeros(300) + "1." + zeros(5000), "1" + zeros(300) + "1e0"},
        {"1" + zeros(300), "1e300"},
        {"1" + zeros(308) + "." + zeros(307) + "7", "1" + zeros(615) + "7e-308"}, // 617 digits
        {"9" + zeros(308) + ".5", "9e308"},                                       // infinite: no fraction
    };
    for (const WrittenCase &c : cases)
        EXPECT_EQ(written(c.field), c.decimal) << named(c.field);
}

TEST(WrittenDecimal, SameInPiecesCutAnywhere)
{
    const std::string cases[] = {
        "1 1.4 0.49",
        "-10.05 0.0300 100",
        zeros(300) + "1" + zeros(20) + "2." + zeros(20) + "3" + zeros(200) + " -0." + zeros(150) + "1 7",
    };
    for (const std::string &c : cases) {
        const std::string whole = decimalsAndSentence(parseCoefficients(c));
        ASSERT_NE(whole, "invalid") << named(c);
        for (std::size_t i = 0; i <= c.size(); ++i) {
            const std::string cut = decimalsAndSentence(takenInPieces(cutAt(c, {i})));
            EXPECT_EQ(cut, whole) << named(c) << " cut at " << i;
            if (cut != whole)
                break; // the later cuts tell no more
        }
    }
}

struct SignCase {
    const char *content;
    int sign;
};

TEST(DiscriminantSign, ZerosSignsAndTies)
{
    const SignCase cases[] = {
        {"2 -3 -0", 1}, // c zero
        {"1 0 0", 0},
        {"1 0 -1", 1}, // a and c of opposite signs
        {"-1 0.001 1", 1},
        {"1 0 1", -1}, // b zero, a and c of one sign
        {"-1 -0 -1", -1},
        // b² beside 4ac: equal, a unit of c's last place away, and of
        // nearly the same size, with b of one and two digits.
        {"1 9 10", 1},      // 81 > 40
        {"1 9 20.25", 0},   // 81 = 81
        {"1 9 20.26", -1},  //
        {"1 0.9 10", -1},   // 0.81 < 40
        {"5 10 5", 0},      // 100 = 100
        {"9 10 9", -1},     // 100 < 324
        {"1 10 9", 1},      // 100 > 36
        {"-5 -10 -5", 0},   //
        {"0.5 10.0 50", 0}, // trailing zeros of b are no digits
    };
    for (const SignCase &c : cases)
        EXPECT_EQ(sign(c.content), c.sign) << c.content;
}

TEST(DiscriminantSign, FullProductsAcrossLimbs)
{
    const std::string ones = "1." + zeros(9) + "1";
    const SignCase cases[] = {
        // b² brought ten places down to 4ac: 5^10 · 2^10 = 10^10.
        {"9765625 200000 1024", 0},
        {"9765625 200000 1023", 1},
        {"9765625 200000 1025", -1},
        // 4ac brought twenty places down to b² = 1 ± 2·10^-11 + 10^-22.
        {"1 1.00000000001 0.25", 1},
        {"1 0.99999999999 0.25", -1},
        {"1 1.00000000001 0.250000000005000000000025", 0},
        {"1 1.00000000001 0.250000000005000000000026", -1},
        // Kahan's pair, and integers the doubles hold exactly.
        {"94906265.625 -189812534 94906268.375", 1},
        {"94906266.375 -189812534 94906268", -1},
        {"947382 -155355489888 6368953663448449", -1},
        {"947382 -155355489886 6368953663448449", -1},
        {"947382 -155355489890 6368953663448449", 1},
    };
    for (const SignCase &c : cases)
        EXPECT_EQ(sign(c.content), c.sign) << c.content;
}

// k·(x - r)² written out, and c one unit up and down in its last digit.
struct DoubleRoot {
    const char *a, *b, *c;
    const char *cWithTwoRoots, *cWithNone;
    const char *root;
};

TEST(ExactCase, DoubleRootsAsStudentsWriteThem)
{
    const DoubleRoot cases[] = {
        {"1", "1.4", "0.49", "0.48", "0.50", "-0.70"},
        {"1", "-0.2", "0.01", "0.00", "0.02", "0.10"},
        {"1", "0.2", "0.01", "0.00", "0.02", "-0.10"},
        {"1", "-0.7", "0.1225", "0.1224", "0.1226", "0.35"},
        {"1", "-0.34", "0.0289", "0.0288", "0.0290", "0.17"},
        {"1", "-19.8", "98.01", "98.00", "98.02", "9.90"},
        {"2", "-3.6", "1.62", "1.61", "1.63", "0.90"},
        {"9", "-178.2", "882.09", "882.08", "882.10", "9.90"},
        {"0.5", "9.9", "49.005", "49.004", "49.006", "-9.90"},
        {"0.25", "-0.15", "0.0225", "0.0224", "0.0226", "0.30"},
        {"1.5", "6.6", "7.26", "7.25", "7.27", "-2.20"},
        {"0.2", "-0.028", "0.00098", "0.00097", "0.00099", "0.07"},
        {"0.03", "-1.0752", "9.633792", "9.633791", "9.633793", "17.92"},
        {"-1", "1.4", "-0.49", "-0.48", "-0.50", "0.70"}, // a < 0: c up gives two roots
        {"-4", "-2.64", "-0.4356", "-0.4355", "-0.4357", "-0.33"},
    };
    for (const DoubleRoot &c : cases) {
        const std::string ab = std::string(c.a) + " " + c.b + " ";
        const std::string content = ab + c.c;
        const std::string oneRoot = std::string("Корень один: ") + c.root;
        const std::string whole = sentence(content);
        EXPECT_EQ(whole, oneRoot) << content;
        for (std::size_t i = 0; i <= content.size(); ++i) {
            const std::string cut = sentence(takenInPieces(cutAt(content, {i})));
            EXPECT_EQ(cut, whole) << content << " cut at " << i;
            if (cut != whole)
                break; // the later cuts tell no more
        }
        EXPECT_EQ(sentence(ab + c.cWithTwoRoots).substr(0, twoRoots.size()), twoRoots)
            << ab << c.cWithTwoRoots;
        EXPECT_EQ(sentence(ab + c.cWithNone), noRoots) << ab << c.cWithNone;
    }
}

TEST(ExactCase, KahansPairAndExactIntegers)
{
    EXPECT_EQ(sentence("94906265.625 -189812534 94906268.375"), "Корни уравнения: 1.00, 1.00");
    EXPECT_EQ(sentence("94906266.375 -189812534 94906268"), noRoots);
    EXPECT_EQ(sentence("947382 -155355489888 6368953663448449"), noRoots);
    EXPECT_EQ(sentence("947382 -155355489890 6368953663448449").substr(0, twoRoots.size()), twoRoots);
    EXPECT_EQ(sentence("947382 -155355489882 6368953663448449"), noRoots);
    EXPECT_EQ(sentence("1 -163984 6722688064"), "Корень один: 81992.00");
}

TEST(ExactCase, FieldsAtTheLimits)
{
    // B of 617 significant digits, a = c = B / 2: D = 0 exactly, and one
    // unit at place 308 of c decides, which no double can tell.
    const std::string digits = "1234567890123456789012345678901234567890123456789012345678901234567890";
    std::string big = "1";
    while (big.size() < 309)
        big += digits.substr(0, 309 - big.size());
    std::string fraction;
    while (fraction.size() < 307)
        fraction += digits.substr(0, 307 - fraction.size());
    const std::string b = big + "." + fraction + "6";
    std::string half = b; // b / 2, digit by digit, b's first digit being 1
    int carry = 0;
    for (char &ch : half) {
        if (ch == '.')
            continue;
        const int d = carry * 10 + (ch - '0');
        ch = static_cast<char>('0' + d / 2);
        carry = d % 2;
    }
    half = half.substr(1); // its leading 0
    const std::string halfUp = half.substr(0, half.size() - 1) + static_cast<char>(half.back() + 1);
    const std::string halfDown = half.substr(0, half.size() - 1) + static_cast<char>(half.back() - 1);
    EXPECT_EQ(written(b).size(), 617u + 5u); // the digits, "e-308"
    EXPECT_EQ(sentence(half + " " + b + " " + half), "Корень один: -1.00");
    EXPECT_EQ(sentence(half + " " + b + " " + halfUp), noRoots);
    EXPECT_EQ(sentence(half + " " + b + " " + halfDown), "Корни уравнения: -1.00, -1.00");

    // A digit at place 308 counts, one at place 309 does not.
    const std::string nearOne = "1." + zeros(307) + "1";
    EXPECT_EQ(sentence("1 2 1"), "Корень один: -1.00");
    EXPECT_EQ(sentence("1 2 " + nearOne), noRoots);
    EXPECT_EQ(sentence("1 -" + nearOne + " 0.25"), "Корни уравнения: 0.50, 0.50");
    EXPECT_EQ(sentence("1 2 1." + zeros(308) + "1"), "Корень один: -1.00");
    EXPECT_EQ(sentence("1 2 0." + std::string(308, '9') + "9"), "Корни уравнения: -1.00, -1.00");

    // Thousands of leading zeros and of trailing fraction zeros.
    EXPECT_EQ(sentence(zeros(3000) + "1 " + zeros(3000) + "2." + zeros(3000) + " 1." + zeros(3000)),
              "Корень один: -1.00");
    EXPECT_EQ(sentence(zeros(3000) + "1 " + zeros(3000) + "1.4" + zeros(3000) + " 0.49" + zeros(3000)),
              "Корень один: -0.70");

    // A double root far out of range: a = 10^-200, r = 10^-50, so that b²
    // and 4ac are 4 · 10^-500, far below the smallest double.
    const std::string a = "0." + zeros(199) + "1";
    const std::string minusB = "-0." + zeros(249) + "2";
    EXPECT_EQ(sentence(a + " " + minusB + " 0." + zeros(299) + "1"), "Корень один: 0.00");
    EXPECT_EQ(sentence(a + " " + minusB + " 0." + zeros(299) + "2"), noRoots);
    EXPECT_EQ(sentence(a + " " + minusB + " 0." + zeros(300) + "9").substr(0, twoRoots.size()), twoRoots);
    // and r = 10^200, printed in full.
    EXPECT_EQ(sentence(a + " -2 1" + zeros(200)), "Корень один: 1" + zeros(200) + ".00");
    EXPECT_EQ(sentence(a + " -2 1" + zeros(199) + "1"), noRoots);
}

struct RoundingCase {
    std::string content;
    std::string sentence;
};

void expectSentences(const std::vector<RoundingCase> &cases)
{
    for (const RoundingCase &c : cases)
        EXPECT_EQ(sentence(c.content), c.sentence) << named(c.content);
}

const std::string linear = "Уравнение имеет одно решение: x = ";
const std::string oneRoot = "Корень один: ";

TEST(ExactRounding, HalvesGoAwayFromZeroInEverySentence)
{
    expectSentences({
        {"8 -9 1", std::string(twoRoots) + "1.00, 0.13"},        // 0.125
        {"-8 9 -1", std::string(twoRoots) + "0.13, 1.00"},       // the first root has +√D for a < 0 too
        {"1 -1 0.109375", std::string(twoRoots) + "0.88, 0.13"}, // 0.875 and 0.125
        {"1 1 0.109375", std::string(twoRoots) + "-0.13, -0.88"},
        {"-1 1 -0.109375", std::string(twoRoots) + "0.13, 0.88"},
        {"1 0.25 -0.046875", std::string(twoRoots) + "0.13, -0.38"},
        {"1 0 -0.000025", std::string(twoRoots) + "0.01, -0.01"},
        {"1 0 -0.0000249999", std::string(twoRoots) + "0.00, -0.00"},
        {"-3.492 29.99628 -64.4170113", oneRoot + "4.30"},
        {"1 -0.25 0.015625", oneRoot + "0.13"},
        {"1 0.25 0.015625", oneRoot + "-0.13"},
        {"-1 0.01 -0.000025", oneRoot + "0.01"},
        {"1 0.01 0.000025", oneRoot + "-0.01"},
        {"0 8 -1", linear + "0.13"},
        {"0 8 1", linear + "-0.13"},
        {"0 1 -2.675", linear + "2.68"},
        {"0 1 -1.005", linear + "1.01"},
        {"0 -1 0.015", linear + "0.02"},
        {"0 200 1", linear + "-0.01"},
        {"0 8 -0.99999999", linear + "0.12"},
        {"0 8 -1.00000001", linear + "0.13"},
        {"0 1 0.004999", linear + "-0.00"},
    });
}

TEST(ExactRounding, ZeroIsPrintedWithoutASign)
{
    expectSentences({
        {"1 0 0", oneRoot + "0.00"},
        {"-1 -0 -0", oneRoot + "0.00"},
        {"0 3 0", linear + "0.00"},
        {"0 -3 -0", linear + "0.00"},
        {"1 1.0005 0", std::string(twoRoots) + "0.00, -1.00"},
        {"-1 1.0005 0", std::string(twoRoots) + "0.00, 1.00"},
        {"1 0.001 0", std::string(twoRoots) + "0.00, -0.00"},
        {"-1 0.001 0", std::string(twoRoots) + "0.00, 0.00"},
        {"1 -0.001 0", std::string(twoRoots) + "0.00, 0.00"},
        {"1 0 -0.00002", std::string(twoRoots) + "0.00, -0.00"},
        // A digit past the 308th place is dropped before the rounding: c is 0.
        {"0 1 0." + zeros(308) + "5", linear + "0.00"},
        {"0 1 0." + zeros(307) + "5", linear + "-0.00"},
    });
}

// r followed by places zeros, then ".00".
std::string whole(const std::string &r, std::size_t places)
{
    return r + zeros(places) + ".00";
}

TEST(ExactRounding, EveryIntegerDigitIsExact)
{
    // 617 significant digits whose fraction rounds up into all 309 integer
    // digits; and a 309-digit field above the largest double that the
    // digit-by-digit double still reads as finite.
    const std::string f = "16" + std::string(307, '9') + ".995" + zeros(304) + "1";
    const std::string aboveLargest = "17976931348623158" + zeros(292);
    const std::string smallest = "0." + zeros(307) + "1";
    expectSentences({
        {"1 -200000000 9999999999999999", std::string(twoRoots) + "100000001.00, 99999999.00"},
        {"0.000000000000000000000000000001 1 1",
         std::string(twoRoots) + "-1.00, -" + std::string(30, '9') + ".00"},
        {"0.00000000000000000001 2 1", std::string(twoRoots) + "-0.50, -199999999999999999999.50"},
        {"0.00000000000000000001 -2 1", std::string(twoRoots) + "199999999999999999999.50, 0.50"},
        {"0 0.00000000000000000000001 -1", linear + whole("1", 23)},
        {"1 1" + zeros(155) + " 1", std::string(twoRoots) + "-0.00, -" + whole("1", 155)},
        {"1 -1000000000 1", std::string(twoRoots) + "1000000000.00, 0.00"},
        {"0 1 -" + f, linear + whole("17", 307)},
        {"0 -1 -" + f, linear + "-" + whole("17", 307)},
        {"0 1 -" + aboveLargest, linear + aboveLargest + ".00"},
        {aboveLargest + " 0 -" + aboveLargest, std::string(twoRoots) + "1.00, -1.00"},
        // Beyond the largest double: 10^309, 10^600 and 1.6 · 10^616.
        {smallest + " -10 0", std::string(twoRoots) + whole("1", 309) + ", 0.00"},
        {"0 0." + zeros(299) + "1 1" + zeros(300), linear + "-" + whole("1", 600)},
        {smallest + " -16" + zeros(307) + " 0", std::string(twoRoots) + whole("16", 615) + ", 0.00"},
        {"-" + smallest + " 16" + zeros(307) + " 0", std::string(twoRoots) + "0.00, " + whole("16", 615)},
    });
}

TEST(ExactRounding, TheLastDigitOfTheSquareRootDecidesBesideAHalf)
{
    // Roots 10^150 and 0.125 exactly, then c a unit at place 159 lower:
    // the small root falls 10^-309 below 0.125, which only a square root of
    // (b² - 4ac) · 40000 exact to its last digit tells.
    const std::string b = "1" + zeros(150) + ".125";
    const std::string below = "124" + std::string(147, '9') + "." + std::string(159, '9');
    expectSentences({
        {"1 -" + b + " 125" + zeros(147), std::string(twoRoots) + whole("1", 150) + ", 0.13"},
        {"1 -" + b + " " + below, std::string(twoRoots) + whole("1", 150) + ", 0.12"},
        {"-1 " + b + " -" + below, std::string(twoRoots) + "0.12, " + whole("1", 150)},
        {"1 -1 0.1093749", std::string(twoRoots) + "0.88, 0.12"},
        {"1 -1 0.1093751", std::string(twoRoots) + "0.87, 0.13"},
        {"1 0.999999999 -999999999.000000001", std::string(twoRoots) + "31622.28, -31623.28"},
    });
}

TEST(ExactRounding, TheRootBesideTheOtherTakesTheCeilingOfTheSquareRoot)
{
    // Where −b and ±√D have opposite signs, the root's halves of hundredths
    // are 200|b| − ⌈200√D⌉: 3 − √7 = 0.3542… has 1200 − ⌈1058.30…⌉ = 141,
    // which rounds down; the floor, 142, would round it up to 0.36.
    expectSentences({
        {"1 -6 2", std::string(twoRoots) + "5.65, 0.35"},
        {"1 6 2", std::string(twoRoots) + "-0.35, -5.65"},
        {"-1 6 -2", std::string(twoRoots) + "0.35, 5.65"},
    });
}

} // namespace
