#include "named.h"
#include "pieces.h"
#include "plain_rule.h"
#include "powers_of_ten.h"
#include "reader.h"
#include "scan.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::optional<double> field(std::string_view bytes)
{
    return getCoeff(0, bytes.size(), bytes.data());
}

// Doubles compared bit for bit, so that -0.0 differs from 0.0.
std::uint64_t bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

TEST(PowersOfTen, EachIsTheNearestDouble)
{
    // The C library's decimal conversion rounds correctly.
    for (std::size_t n = 0; n < powersOfTen.size(); ++n) {
        const std::string literal = "1e" + std::to_string(n);
        EXPECT_EQ(bits(powersOfTen[n]), bits(std::strtod(literal.c_str(), nullptr))) << literal;
    }
    EXPECT_TRUE(std::isinf(std::strtod("1e309", nullptr)));
}

struct FieldCase {
    std::string bytes;
    double value;
};

TEST(GetCoeff, AcceptedFieldsHaveTheirDigitByDigitValue)
{
    const FieldCase cases[] = {
        {"12", 12},
        {"-3", -3},
        {"0.5", 0.5},
        {".5", 0.5},
        {"5.", 5},
        {"-.25", -0.25},
        {"-.5", -0.5},
        {".", 0},
        {"", 0},
        {"-", -0.0},
        {"-0", -0.0},
        {"100", 100},
        {"123", 123},
        {"007", 7},
        {"0.00000000000000000001", 1e-20},
        {"1.15", 1.1500000000000001},           // 1 + 0.1 + 0.05, one bit above 1.15
        {"9007199254740993", 9007199254740992}, // 2^53 + 1 rounds to even
        // Digits at the places where a library's pow(10, n) has missed the
        // nearest double, on one CPU or another. (std::string("0.") and not
        // "0." before a temporary string, here and below: GCC 12 for
        // mips64el and riscv64 gives a false -Wrestrict warning on that.)
        {"0.00000000000000000000001", 1 / 1e23},
        {std::string("0.") + std::string(125, '0') + "1", 1 / 1e126},
        {std::string("0.") + std::string(209, '0') + "3", 3 / 1e210},
        {std::string(400, '9'), std::numeric_limits<double>::infinity()},
        {std::string("-") + std::string(400, '9'), -std::numeric_limits<double>::infinity()},
    };
    for (const FieldCase &c : cases) {
        std::optional<double> value = field(c.bytes);
        ASSERT_TRUE(value.has_value()) << named(c.bytes);
        EXPECT_EQ(bits(*value), bits(c.value)) << named(c.bytes) << " gave " << *value;
    }
}

TEST(GetCoeff, RejectsAnythingButSignDigitsAndOnePoint)
{
    const char *const cases[] = {
        "1.2.3",         // a second point
        "..",            // a second point, no digits
        "+1",            // a plus sign
        "--1",           // a second minus sign
        "1-2",           // a minus sign inside
        "-.-",           // a minus sign at the end
        "1e3",           // an exponent
        "inf",           // a word
        "0x10",          // hexadecimal
        "1,5",           // a decimal comma
        " ",             // a space, which only separates fields
        "1\n",           // a line feed
        "1\r",           // a carriage return
        "\t1",           // a tab
        "\357\273\2771", // after a byte order mark
        "\320\260",      // a Cyrillic letter
    };
    for (const char *c : cases)
        EXPECT_FALSE(field(c).has_value()) << named(c);
    EXPECT_FALSE(field(std::string_view("1\0002", 3)).has_value());
}

TEST(GetCoeff, EveryByteAtEveryPositionOfALongField)
{
    // The scan checks scanBlock bytes to a test, then the rest one by one.
    // Leading zeros go to it from the first byte, digits from the one after
    // the value became infinite (the 310th nine); two blocks and 19 bytes
    // more put a changed byte at every position of the block loop and of
    // the loop after it.
    constexpr std::size_t scanned = 2 * scanBlock + 19;
    const std::string digits =
        std::string(310, '9') + std::string("1234567890").append(scanned, '5').substr(0, scanned);
    for (const std::string &base : {digits, std::string(scanned, '0')}) {
        bool right = true; // until the first wrong byte: the rest tell no more
        for (std::size_t at = 0; right && at < base.size(); ++at) {
            for (int byte = 0; right && byte < 256; ++byte) {
                std::string bytes = base;
                bytes[at] = static_cast<char>(byte);
                const bool valid = (byte >= '0' && byte <= '9') || byte == '.' || (byte == '-' && at == 0);
                right = field(bytes).has_value() == valid;
                EXPECT_TRUE(right) << named(base) << ": byte " << byte << " at " << at
                                   << (valid ? " rejected" : " accepted");
            }
        }
    }
}

TEST(GetCoeff, LongFieldsGiveExactlyThePlainRulesBits)
{
    const std::string zeros(5000, '0');
    const std::string nines(5000, '9');
    const std::string cases[] = {
        zeros + "1",
        "1" + zeros,
        "0." + zeros + "1",
        std::string("0.") + std::string(307, '0') + "7",
        std::string("0.") + std::string(308, '0') + "7",
        "-." + nines,
        "1." + nines,
        nines.substr(0, 308) + "." + nines.substr(0, 330),
        "3.14159265358979323846264338327950288419716939937510",
        "0.1234567890123456789012345678901234567890",
    };
    for (const std::string &c : cases) {
        std::optional<double> value = field(c);
        ASSERT_TRUE(value.has_value()) << named(c);
        EXPECT_EQ(bits(*value), bits(plainRule(c))) << named(c) << " gave " << *value;
    }
}

struct FileCase {
    std::string content;
    Coefficients triple;
};

TEST(ParseCoefficients, ThreeFieldsAtSingleSpaces)
{
    const FileCase cases[] = {
        {"1 -3 2", {1, -3, 2}},
        {"1  2", {1, 0, 2}},                           // an empty field between two spaces
        {" 1 2", {0, 1, 2}},                           // a leading space: an empty first field
        {"1 2 ", {1, 2, 0}},                           // a trailing space: an empty last field
        {"  ", {0, 0, 0}},                             // three empty fields
        {"123 0 0", {123, 0, 0}},                      // integer digits accumulate in decimal
        {"-.5 5. .", {-0.5, 5, 0}},                    // a point first, last or alone
        {"0.00000000000000000001 2 1", {1e-20, 2, 1}}, // a tiny a is kept
    };
    for (const FileCase &c : cases) {
        std::optional<Coefficients> triple = parseCoefficients(c.content);
        ASSERT_TRUE(triple.has_value()) << named(c.content);
        EXPECT_EQ(bits(triple->a), bits(c.triple.a)) << named(c.content);
        EXPECT_EQ(bits(triple->b), bits(c.triple.b)) << named(c.content);
        EXPECT_EQ(bits(triple->c), bits(c.triple.c)) << named(c.content);
    }
}

TEST(ParseCoefficients, RejectsBadFieldsAndOtherThanTwoSpaces)
{
    const char *const cases[] = {
        "1 -3 2\n", // a line feed belongs to the last field
        "1 -3 2\r\n",
        "1 2 3 4",
        "   ",
        "1 x 2",
        "x 1 2",
        "1 2 x",
        "1\t2 3",
        "\357\273\2771 -3 2", // after a byte order mark
        "",                   // fewer than three fields: the missing ones have no value
        "1",
        "1 2",
    };
    for (const char *c : cases)
        EXPECT_FALSE(parseCoefficients(c).has_value()) << named(c);
}

bool sameResult(const std::optional<Coefficients> &x, const std::optional<Coefficients> &y)
{
    if (!x || !y)
        return x.has_value() == y.has_value();
    return bits(x->a) == bits(y->a) && bits(x->b) == bits(y->b) && bits(x->c) == bits(y->c);
}

TEST(TakeBytes, PiecesCutAnywhereGiveTheWholeContentsResult)
{
    const std::string zeros(70, '0');
    const std::string digits = "1234567890123456789012345678901234567890123456789012345678901234567890";
    const std::string cases[] = {
        "1 -3 2",
        "10 -7 1", // a cut before the 0 of a value that is no longer zero
        "-.5 5. .",
        "  ",
        "- -0 .",
        zeros + "1." + digits + " -" + zeros + " ." + digits,
        "0." + zeros + "7 " + digits + digits + digits + digits + digits + " 1",
        "1 -3 2\n",
        "1 2 3 4",
        "0-1 2 3",
        "1 --2 3",
        "1.2.3 4 5",
        zeros + "x 1 2",
        "1 " + digits + "." + digits + "." + " 2",
        "1 2",
        "",
    };
    for (const std::string &c : cases) {
        const std::optional<Coefficients> whole = parseCoefficients(c);
        for (std::size_t i = 0; i <= c.size(); ++i) {
            const bool cut = sameResult(takenInPieces(cutAt(c, {i})), whole);
            const bool emptyPiece = sameResult(takenInPieces(cutAt(c, {i, i})), whole);
            EXPECT_TRUE(cut) << named(c) << " cut at " << i;
            EXPECT_TRUE(emptyPiece) << named(c) << " with an empty piece at " << i;
            if (!cut || !emptyPiece)
                break; // the later cuts tell no more
        }
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < c.size(); ++i)
            everyByte.push_back(i);
        EXPECT_TRUE(sameResult(takenInPieces(cutAt(c, everyByte)), whole)) << named(c) << " byte by byte";
    }
}

TEST(TakeBytes, StopsAsSoonAsTheContentIsKnownInvalid)
{
    // Each first piece already shows the fault, whatever would follow it.
    const std::string_view invalid[] = {
        std::string_view("\0", 1), "1 2 3 ", "1.2.", "1-", "--", "1 x", "\357\273\277"};
    for (std::string_view c : invalid) {
        Content state;
        EXPECT_FALSE(takeBytes(state, c)) << named(c);
    }
    // A valid beginning asks for more.
    const char *const beginnings[] = {"-", "1 2", "1 2 -", ".", "0000000000000000000000000"};
    for (const char *c : beginnings) {
        Content state;
        EXPECT_TRUE(takeBytes(state, c)) << c;
    }
}

// Leading zeros and then tail, size bytes in all, fed in pieces of 1 MiB.
std::optional<Coefficients> paddedToSize(std::uint64_t size, std::string_view tail)
{
    const std::string zeros(std::size_t{1} << 20, '0');
    std::vector<std::string_view> pieces;
    for (std::uint64_t left = size - tail.size(); left > 0; left -= pieces.back().size())
        pieces.push_back(std::string_view(zeros).substr(
            0, left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size()));
    pieces.push_back(tail);
    return takenInPieces(pieces);
}

TEST(TooLarge, SizesFrom2GiBOnAreInvalid)
{
    // The check that refuses a regular file before any read: a file of
    // 2^31 - 1 bytes is read, one byte more is not.
    const std::pair<std::uint64_t, bool> cases[] = {
        {0, false},
        {2147483646, false},
        {2147483647, false},
        {2147483648, true},
        {std::uint64_t{1} << 40, true},
        {std::numeric_limits<std::uint64_t>::max(), true},
    };
    for (const auto &[size, invalid] : cases)
        EXPECT_EQ(tooLarge(size), invalid) << size;
}

TEST(TakeBytes, ContentReaching2GiBIsInvalid)
{
    EXPECT_EQ(maxFileSize, 2147483647u); // the limit the documentation states
    const std::optional<Coefficients> largest = paddedToSize(maxFileSize, "1 -3 2");
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(largest->a, 1);
    EXPECT_EQ(largest->b, -3);
    EXPECT_EQ(largest->c, 2);
    EXPECT_FALSE(paddedToSize(maxFileSize + 1, "1 -3 2").has_value());
}

} // namespace
