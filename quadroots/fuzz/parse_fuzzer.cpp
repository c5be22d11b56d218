// Checks the coefficient parser against a separate statement of the file
// format, each accepted value against the plain digit-by-digit rule, and
// the case of the sentence and every printed root of finite coefficients
// against schoolbook arithmetic on the digits of the fields. The sentences
// and the places printed are the program's own, from its headers. A check
// that fails prints the input, what was expected and what came, then
// aborts.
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
#include <cstdio>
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

// The bytes as they are, but for those outside printable ASCII, which show
// as \xNN.
std::string shown(std::string_view bytes)
{
    std::string text;
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += ch;
            continue;
        }
        std::array<char, 5> escaped{};
        (void)std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
        text += escaped.data();
    }
    return text;
}

// Stops the run, saying what the input was, what was expected of it and
// what came.
[[noreturn]] void fail(std::string_view input, const std::string &expected, const std::string &got)
{
    (void)std::fprintf(stderr, "input:    %s\nexpected: %s\ngot:      %s\n", shown(input).c_str(),
                       expected.c_str(), got.c_str());
    std::abort();
}

// A double as its exact bits show it.
std::string bits(double x)
{
    std::array<char, 32> text{};
    (void)std::snprintf(text.data(), text.size(), "%a", x);
    return text.data();
}

std::string bits(const std::array<double, 3> &values)
{
    return bits(values[0]) + " " + bits(values[1]) + " " + bits(values[2]);
}

std::string validity(bool valid)
{
    return valid ? "valid" : "invalid";
}

// A written number as ±digits·10^exponent.
std::string decimal(const Decimal &d)
{
    std::string text = d.negative ? "-" : "";
    for (std::size_t i = 0; i < d.count; ++i)
        text += static_cast<char>('0' + d.digits[i]);
    return text + "e" + std::to_string(d.exponent);
}

// A field of at most 15 digits, with or without a minus, is its exact value.
void checkShortInteger(std::string_view content, std::string_view field, double value)
{
    const bool negative = field.starts_with('-');
    const std::string_view digits = field.substr(negative ? 1 : 0);
    long long n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || digits.size() > 15 || error != std::errc() || end != digits.data() + digits.size())
        return;
    const double exact = negative ? -static_cast<double>(n) : static_cast<double>(n);
    if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(exact))
        fail(content, bits(exact) + ", the exact value of " + std::string(field), bits(value));
}

// A double printed to printedPlaces places: fixed notation, or inf or nan.
bool printedNumber(std::string_view text)
{
    if (text.starts_with('-'))
        text.remove_prefix(1);
    if (text == "inf" || text == "nan")
        return true;
    const std::size_t point = text.find('.');
    if (point == 0 || point == std::string_view::npos || text.size() != point + 1 + printedPlaces)
        return false;
    return text.find_first_not_of("0123456789.") == std::string_view::npos &&
           text.find('.', point + 1) == std::string_view::npos;
}

// Whether the sentence is one of the six, the numbered ones with their
// count of well-printed numbers.
bool oneOfTheSentences(std::string_view sentence)
{
    for (std::string_view fixed : {infinitelyMany, noSolution, noRoots})
        if (sentence == fixed)
            return true;
    for (std::string_view prefix : {oneSolution, oneRoot})
        if (sentence.starts_with(prefix))
            return printedNumber(sentence.substr(prefix.size()));
    if (!sentence.starts_with(twoRoots))
        return false;
    const std::string_view roots = sentence.substr(twoRoots.size());
    const std::size_t comma = roots.find(rootSeparator);
    return comma != std::string_view::npos && printedNumber(roots.substr(0, comma)) &&
           printedNumber(roots.substr(comma + rootSeparator.size()));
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

// A whole number as its sign and its digits without leading zeros, ""
// being 0, which is never negative.
struct Whole {
    bool negative;
    std::string digits;
};

// x + y and x - y, x >= y, for digit strings, digit by digit from the last.
std::string added(const std::string &x, const std::string &y)
{
    std::string sum;
    int carry = 0;
    for (std::size_t i = 0; i < std::max(x.size(), y.size()) || carry != 0; ++i) {
        const int t = (i < x.size() ? x[x.size() - 1 - i] - '0' : 0) +
                      (i < y.size() ? y[y.size() - 1 - i] - '0' : 0) + carry;
        sum.insert(sum.begin(), static_cast<char>('0' + t % 10));
        carry = t / 10;
    }
    return sum;
}

std::string subtracted(const std::string &x, const std::string &y)
{
    std::string difference = x;
    int borrow = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        char &d = difference[x.size() - 1 - i];
        int t = d - '0' - borrow - (i < y.size() ? y[y.size() - 1 - i] - '0' : 0);
        borrow = t < 0 ? 1 : 0;
        d = static_cast<char>('0' + t + 10 * borrow);
    }
    difference.erase(0, std::min(difference.find_first_not_of('0'), difference.size()));
    return difference;
}

Whole sum(const Whole &x, const Whole &y)
{
    if (x.negative == y.negative)
        return {x.negative, added(x.digits, y.digits)};
    const int order = compareDigits(x.digits, y.digits);
    if (order == 0)
        return {false, ""};
    return order > 0 ? Whole{x.negative, subtracted(x.digits, y.digits)}
                     : Whole{y.negative, subtracted(y.digits, x.digits)};
}

// x times a small n of either sign.
Whole scaledBy(const Whole &x, int n)
{
    const std::string digits = times(x.digits, std::to_string(n < 0 ? -n : n));
    return {!digits.empty() && (x.negative != (n < 0)), digits};
}

// The sign of u + √y, y >= 0: that of u² - y with the sign of u, when u < 0.
int signPlusRoot(const Whole &u, const std::string &y)
{
    if (!u.negative)
        return u.digits.empty() && y.empty() ? 0 : 1;
    return -compareDigits(times(u.digits, u.digits), y);
}

// The sign of u + t·√y for t = ±1: t times that of t·u + √y.
int signWithRoot(const Whole &u, int t, const std::string &y)
{
    return t * signPlusRoot(scaledBy(u, t), y);
}

Whole negated(const Whole &x)
{
    return {!x.negative && !x.digits.empty(), x.digits};
}

Whole product(const Whole &x, const Whole &y)
{
    const std::string digits = times(x.digits, y.digits);
    return {!digits.empty() && x.negative != y.negative, digits};
}

// A root as the quotient it is exactly, (x + σ·√d) / k for σ = ±1, k > 0.
struct Quotient {
    Whole x;
    int sigma;
    std::string d;
    std::string k;
};

std::size_t trailingZeros(const std::string &digits)
{
    return digits.empty() ? std::string::npos : digits.size() - 1 - digits.find_last_not_of('0');
}

// q as a reader checks it on paper: without the powers of ten that x, d
// and k have in common (scaled gives them 10^308 each, d 10^616).
std::string written(const Quotient &q)
{
    const std::size_t common =
        std::min({trailingZeros(q.x.digits), trailingZeros(q.d) / 2, trailingZeros(q.k)});
    const auto cut = [](const std::string &digits, std::size_t zeros) {
        return digits.empty() ? "0" : digits.substr(0, digits.size() - zeros);
    };
    std::string text = (q.x.negative ? "-" : "") + cut(q.x.digits, common);
    if (!q.d.empty())
        text = "(" + text + (q.sigma > 0 ? " + √" : " - √") + cut(q.d, 2 * common) + ")";
    return text + " / " + cut(q.k, common);
}

// Whether text is q to printedPlaces places, P, with halves away from zero:
// a minus sign only before a value below 0, and for the digits n without
// the point, n <= 10^P·|v| + 1/2 < n + 1. With |v| = ±(x + σ·√d) / k and
// h = 2·10^P that is (2n - 1)·k <= h·(±x) + h·(±σ)·√d < (2n + 1)·k.
bool rightlyRounded(std::string_view text, const Quotient &q)
{
    const bool negative = text.starts_with('-');
    text.remove_prefix(negative ? 1 : 0);
    if (text.size() < printedPlaces + 2)
        return false;
    const std::size_t point = text.size() - printedPlaces - 1;
    if (text[point] != '.' || (text[0] == '0' && point != 1))
        return false;
    std::string n = std::string(text.substr(0, point)) + std::string(text.substr(point + 1));
    n.erase(0, std::min(n.find_first_not_of('0'), n.size()));
    const int s = negative ? -1 : 1;
    const Whole sx = scaledBy(q.x, s);
    const int t = s * q.sigma;
    const int valueSign = signWithRoot(sx, t, q.d);
    if (negative ? valueSign <= 0 : valueSign < 0)
        return false;
    const std::string h = "2" + std::string(printedPlaces, '0');
    const Whole twoN = scaledBy({false, n}, 2);
    const Whole hx = product(sx, {false, h});
    const Whole low = sum(hx, negated(product(sum(twoN, {true, "1"}), {false, q.k})));
    const Whole high = sum(hx, negated(product(sum(twoN, {false, "1"}), {false, q.k})));
    const std::string hhd = times(times(h, h), q.d);
    return signWithRoot(low, t, hhd) >= 0 && signWithRoot(high, t, hhd) < 0;
}

// Empty when the sentence is start and then each root rounded, apart by
// rootSeparator; else that sentence, each root written as its quotient.
std::string unlessRounded(std::string_view sentence, std::string_view start,
                          const std::vector<Quotient> &roots)
{
    std::string expected(start);
    bool right = sentence.starts_with(start);
    std::string_view rest = sentence.substr(std::min(start.size(), sentence.size()));
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const bool last = i + 1 == roots.size();
        const std::size_t end = last ? rest.size() : std::min(rest.find(rootSeparator), rest.size());
        right = right && rightlyRounded(rest.substr(0, end), roots[i]);
        rest.remove_prefix(std::min(end + rootSeparator.size(), rest.size()));
        expected += written(roots[i]) + (last ? "" : std::string(rootSeparator));
    }
    if (right)
        return "";
    return expected + ", each to " + std::to_string(printedPlaces) + " places, halves away from zero";
}

// Empty when every number the sentence prints for the three fields is the
// exact root rounded, in the order (-b + √D) / 2a, (-b - √D) / 2a; else
// the sentence expected, each root written as its quotient.
std::string unlessRightNumbers(std::string_view sentence, const std::array<std::string_view, 3> &fields,
                               int exactSign)
{
    const Scaled a = scaled(fields[0]);
    const Scaled b = scaled(fields[1]);
    const Scaled c = scaled(fields[2]);
    if (a.digits.empty()) {
        if (b.digits.empty())
            return "";
        // -c / b = (-c · sgn b) / |b|
        const Whole x = {!c.digits.empty() && (c.negative == b.negative), c.digits};
        return unlessRounded(sentence, oneSolution, {{x, 1, "", b.digits}});
    }
    // (-b ± √D) / 2a = (-b · sgn a ± sgn a · √D) / 2|a|
    const Whole x = {!b.digits.empty() && (b.negative == a.negative), b.digits};
    const std::string k = times("2", a.digits);
    const int sigma = a.negative ? -1 : 1;
    if (exactSign == 0)
        return unlessRounded(sentence, oneRoot, {{x, 1, "", k}});
    if (exactSign < 0)
        return "";
    const std::string b2 = times(b.digits, b.digits);
    const std::string ac4 = times("4", times(a.digits, c.digits));
    const std::string d = a.negative != c.negative ? added(b2, ac4) : subtracted(b2, ac4);
    return unlessRounded(sentence, twoRoots, {{x, sigma, d, k}, {x, -sigma, d, k}});
}

// The sentence is one of the six and fits its buffer. For finite
// coefficients it shows neither nan nor inf, for a quadratic its case is
// that of exactSign, and each number is the exact root rounded.
void checkSentence(std::string_view content, const Coefficients &abc,
                   const std::array<std::string_view, 3> &fields, int exactSign)
{
    MessageBuffer buffer;
    const std::string sentence(rootsMessage(abc, buffer));
    if (sentence.size() > messageCapacity)
        fail(content, "at most " + std::to_string(messageCapacity) + " bytes", sentence);
    if (!oneOfTheSentences(sentence))
        fail(content, "one of the six sentences, its numbers to " + std::to_string(printedPlaces) + " places",
             sentence);
    if (!std::isfinite(abc.a) || !std::isfinite(abc.b) || !std::isfinite(abc.c))
        return;
    if (sentence.find("nan") != std::string::npos || sentence.find("inf") != std::string::npos)
        fail(content, "neither nan nor inf, the coefficients being finite", sentence);
    if (abc.a != 0) {
        constexpr std::string_view cases[] = {noRoots, oneRoot, twoRoots}; // for D below 0, 0 and above 0
        const std::string_view start = cases[static_cast<std::size_t>(exactSign + 1)];
        if (!sentence.starts_with(start))
            fail(content, std::string(start) + (exactSign < 0 ? "" : "…"), sentence);
    }
    const std::string expected = unlessRightNumbers(sentence, fields, exactSign);
    if (!expected.empty())
        fail(content, expected, sentence);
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
    if (triple.has_value() != valid)
        fail(content, validity(valid), validity(triple.has_value()));
    const std::optional<Coefficients> pieces = takenInPieces(randomPieces(content));
    if (pieces.has_value() != valid)
        fail(content, validity(valid), validity(pieces.has_value()) + ", taken in pieces");
    if (!triple)
        return 0;
    const std::array<double, 3> values = {triple->a, triple->b, triple->c};
    const std::array<double, 3> inPieces = {pieces->a, pieces->b, pieces->c};
    if (std::bit_cast<std::array<std::uint64_t, 3>>(inPieces) !=
        std::bit_cast<std::array<std::uint64_t, 3>>(values))
        fail(content, bits(values), bits(inPieces) + ", taken in pieces");
    for (std::size_t i = 0; i < 3; ++i)
        if (!sameDecimal(pieces->written[i], triple->written[i]))
            fail(content, decimal(triple->written[i]), decimal(pieces->written[i]) + ", taken in pieces");

    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view field = (*fields)[i];
        if (std::bit_cast<std::uint64_t>(values[i]) != std::bit_cast<std::uint64_t>(plainRule(field)))
            fail(content, bits(plainRule(field)) + ", the plain rule's value of " + std::string(field),
                 bits(values[i]));
        checkShortInteger(content, field, values[i]);
        if (std::isfinite(values[i]) && !sameDecimal(triple->written[i], plainDecimal(field)))
            fail(content, decimal(plainDecimal(field)) + ", the digits of " + std::string(field),
                 decimal(triple->written[i]));
    }
    const bool finite = std::isfinite(triple->a) && std::isfinite(triple->b) && std::isfinite(triple->c);
    checkSentence(content, *triple, *fields, finite ? referenceSign(*fields) : 0);
    return 0;
}
