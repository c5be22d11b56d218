#pragma once

#include "decimal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The coefficients of a·x² + b·x + c = 0, in the order the file holds them:
// the doubles the digits give, and the numbers the digits write.
struct Coefficients {
    double a;
    double b;
    double c;
    std::array<Decimal, 3> written{};
};

// Content of 2^31 bytes or more is invalid data.
inline constexpr std::uint64_t maxFileSize = (std::uint64_t{1} << 31) - 1;

// Whether content of size bytes is invalid for its size alone: checked on
// a regular file's size before it is read, and on the bytes read so far.
constexpr bool tooLarge(std::uint64_t size)
{
    return size > maxFileSize;
}

// The file is read through one buffer of this size, however large it is.
inline constexpr std::size_t readBufferSize = std::size_t{256} << 10;

// One field as its bytes go past: an optional minus sign, then digits with
// at most one point among them. It lives on from one read to the next, so
// that takeField carries on with a field the read buffer cut anywhere.
// znak and drob are Russian for "sign" and "fraction".
struct Field {
    // The magnitude so far, digit by digit: value · 10 + d before the
    // point, value + d / 10^drob after it.
    double value = 0.0;
    double znak = 1.0; // -1.0 once the first byte was a minus sign
    // 0 before the point. After it, the place of the next fraction digit:
    // 1 right after the point, 2 after one fraction digit, and so on. It
    // stops at lastFinitePlace + 1: digits past that place are skipped.
    int drob = 0;
    bool started = false; // past the first byte, the only one a minus sign may be
    // The digits taken, from the first non-zero one to the last non-zero
    // one. Its exponent and sign stay unset: the zeros and drob give them
    // once the field is complete.
    Decimal written;
    int zeros = 0; // zero digits taken after the last digit in written
};

// Takes the bytes of field from p on and returns where it stopped:
// - end: every byte was the field's, and the next bytes may go on with it;
// - a space: the field ends there;
// - nullptr: a byte broke the field's syntax.
const char *takeField(Field &field, const char *p, const char *end);

// The value of the field arr[start, end), if it is one.
std::optional<double> getCoeff(std::size_t start, std::size_t end, const char *arr);

// The file's content as it streams past: three fields at single spaces.
struct Content {
    // fields[countSpace] is the field being taken; those before it ended
    // at a space, those after it have no byte yet.
    std::array<Field, 3> fields;
    std::size_t countSpace = 0; // the spaces taken so far, at most 2
    std::uint64_t size = 0;     // the bytes taken so far
};

// Takes the next bytes of the content; false once it is known invalid.
bool takeBytes(Content &content, std::string_view bytes);

// The coefficients, once the whole content has been taken.
std::optional<Coefficients> coefficients(const Content &content);

// The coefficients of content taken whole.
std::optional<Coefficients> parseCoefficients(std::string_view content);

// The coefficients held in the file name, read to its end whatever kind of
// file it is. When the file cannot be read, says so on standard output;
// when its content is invalid, stays silent.
std::optional<Coefficients> readFile(const char *name);
