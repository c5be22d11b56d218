// Checks the coefficient parser against a separate statement of the file
// format, each accepted value against the plain digit-by-digit rule, and
// the sign of the exact discriminant against schoolbook arithmetic on the
// digits of the fields.
#include "discriminant.h"
#include "pieces.h"
#include "plain_rule.h"
#include "reader.h"
#include "solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A field: an optional leading minus, then digits and at most one point.
bool validField(std::string_view field)
{
    if (field.starts_with('-'))
        field.remove_prefix(1);
    int points = 0;
    for (char ch : field) {
        if (ch == '.')
            ++points;
        else if (ch < '0' || ch > '9')
            return false;
    }
    return points <= 1;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// A field of at most 15 digits, with or without a minus, is its exact value.
void checkShortInteger(std::string_view field, double value)
{
    const bool negative = field.starts_with('-');
    const std::string_view digits = field.substr(negative ? 1 : 0);
    long long n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || digits.size() > 15 || error != std::errc() || end != digits.data() + digits.size())
        return;
    check(value == (negative ? -static_cast<double>(n) : static_cast<double>(n)));
    check(std::signbit(value) == negative);
}

// "%.2f" of a double: fixed notation with two decimals, or inf or nan.
bool printedNumber(std::string_view text)
{
    if (text.starts_with('-'))
        text.remove_prefix(1);
    if (text == "inf" || text == "nan")
        return true;
    const std::size_t point = text.find('.');
    if (point == 0 || point == std::string_view::npos || text.size() != point + 3)
        return false;
    return text.find_first_not_of("0123456789.") == std::string_view::npos &&
           text.find('.', point + 1) == std::string_view::npos;
}

// Whether the sentence is one of the six, the numbered ones with their
// count of well-printed numbers.
bool oneOfTheSentences(std::string_view sentence)
{
    for (std::string_view fixed :
         {"Уравнение имеет бесконечно много решений.", "Уравнение не имеет решений.", "Корней нет"})
        if (sentence == fixed)
            return true;
    for (std::string_view prefix : {"Уравнение имеет одно решение: x = ", "Корень один: "})
        if (sentence.starts_with(prefix))
            return printedNumber(sentence.substr(prefix.size()));
    constexpr std::string_view two = "Корни уравнения: ";
    if (!sentence.starts_with(two))
        return false;
    const std::string_view roots = sentence.substr(two.size());
    const std::size_t comma = roots.find(", ");
    return comma != std::string_view::npos && printedNumber(roots.substr(0, comma)) &&
           printedNumber(roots.substr(comma + 2));
}

// For finite coefficients, the largest magnitude of a real root, worked
// out in long double, whose range holds every b² and 4ac of doubles.
long double largestRoot(double a, double b, double c)
{
    const long double la = a;
    const long double lb = b;
    const long double lc = c;
    if (a == 0)
        return b == 0 ? 0 : std::fabs(lc / lb);
    const long double D = std::max(lb * lb - 4 * la * lc, 0.0L);
    return (std::fabs(lb) + std::sqrt(D)) / (2 * std::fabs(la));
}

// The sentence is one of the six and fits its buffer; for finite
// coefficients it shows no nan, inf only for a root truly beyond the
// largest double, and for a quadratic the case of exactSign.
void checkSentence(double a, double b, double c, int exactSign)
{
    MessageBuffer buffer;
    const std::string_view sentence = rootsMessage(a, b, c, exactSign, buffer);
    check(sentence.size() < messageCapacity);
    check(oneOfTheSentences(sentence));
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return;
    check(sentence.find("nan") == std::string_view::npos);
    if (sentence.find("inf") != std::string_view::npos)
        check(largestRoot(a, b, c) > std::numeric_limits<double>::max() * (1 - 0x1p-40L));
    if (a == 0)
        return;
    constexpr std::string_view cases[] = {"Корней нет", "Корень один: ", "Корни уравнения: "};
    check(sentence.starts_with(cases[static_cast<std::size_t>(exactSign + 1)]));
}

// A field's exact value times 10^308, as its sign and its decimal digits
// without leading zeros: the integer digits, then the fraction's first 308
// places, padded with zeros.
struct Scaled {
    bool negative;
    std::string digits;
};

Scaled scaled(std::string_view field)
{
    const bool negative = field.starts_with('-');
    field.remove_prefix(negative ? 1 : 0);
    const std::size_t point = std::min(field.find('.'), field.size());
    std::string fraction(field.substr(std::min(point + 1, field.size())).substr(0, 308));
    fraction.resize(308, '0');
    std::string digits = std::string(field.substr(0, point)) + fraction;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return {negative && !digits.empty(), digits};
}

// The product of two digit strings, by the schoolbook method.
std::string times(const std::string &x, const std::string &y)
{
    if (x.empty() || y.empty())
        return "";
    std::vector<int> sum(x.size() + y.size(), 0);
    for (std::size_t i = x.size(); i-- > 0;)
        for (std::size_t j = y.size(); j-- > 0;) {
            const int t = sum[i + j + 1] + (x[i] - '0') * (y[j] - '0');
            sum[i + j + 1] = t % 10;
            sum[i + j] += t / 10;
        }
    std::string digits;
    for (int d : sum)
        if (!digits.empty() || d != 0)
            digits += static_cast<char>('0' + d);
    return digits;
}

// The sign of x - y for digit strings without leading zeros.
int compareDigits(const std::string &x, const std::string &y)
{
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    const int order = x.compare(y);
    return (order > 0) - (order < 0);
}

// The sign of b² - 4ac for the three fields, worked out in full.
int referenceSign(const std::array<std::string_view, 3> &fields)
{
    const Scaled a = scaled(fields[0]);
    const Scaled b = scaled(fields[1]);
    const Scaled c = scaled(fields[2]);
    const std::string b2 = times(b.digits, b.digits);
    const std::string ac4 = times("4", times(a.digits, c.digits));
    if (ac4.empty() || a.negative != c.negative)
        return b2.empty() && ac4.empty() ? 0 : 1;
    return compareDigits(b2, ac4);
}

bool sameDecimal(const Decimal &x, const Decimal &y)
{
    return x.count == y.count && x.exponent == y.exponent && x.negative == y.negative &&
           std::equal(x.digits.begin(), x.digits.begin() + static_cast<std::ptrdiff_t>(x.count),
                      y.digits.begin());
}

// The content cut into pieces of 0 to 63 bytes, their sizes drawn from a
// generator seeded with the content itself.
std::vector<std::string_view> randomPieces(std::string_view content)
{
    std::uint64_t seed = 1469598103934665603U;
    for (char ch : content)
        seed = (seed ^ static_cast<unsigned char>(ch)) * 1099511628211U;
    std::vector<std::string_view> pieces;
    while (!content.empty()) {
        seed = seed * 6364136223846793005U + 1442695040888963407U;
        pieces.push_back(content.substr(0, seed >> 58));
        content.remove_prefix(pieces.back().size());
    }
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);
    const std::optional<Coefficients> triple = parseCoefficients(content);
    const std::optional<std::array<std::string_view, 3>> fields = threeFields(content);
    const bool valid =
        fields && validField((*fields)[0]) && validField((*fields)[1]) && validField((*fields)[2]);
    check(triple.has_value() == valid);
    const std::optional<Coefficients> pieces = takenInPieces(randomPieces(content));
    check(pieces.has_value() == valid);
    if (!triple)
        return 0;
    const std::array<double, 3> values = {triple->a, triple->b, triple->c};
    const std::array<double, 3> inPieces = {pieces->a, pieces->b, pieces->c};
    check(std::bit_cast<std::array<std::uint64_t, 3>>(inPieces) ==
          std::bit_cast<std::array<std::uint64_t, 3>>(values));
    for (std::size_t i = 0; i < 3; ++i)
        check(sameDecimal(pieces->written[i], triple->written[i]));

    for (std::size_t i = 0; i < 3; ++i) {
        check(std::bit_cast<std::uint64_t>(values[i]) ==
              std::bit_cast<std::uint64_t>(plainRule((*fields)[i])));
        checkShortInteger((*fields)[i], values[i]);
    }
    const int exactSign = discriminantSign(triple->written);
    if (std::isfinite(triple->a) && std::isfinite(triple->b) && std::isfinite(triple->c))
        check(exactSign == referenceSign(*fields));
    checkSentence(triple->a, triple->b, triple->c, exactSign);
    return 0;
}
