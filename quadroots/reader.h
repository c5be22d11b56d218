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

// A field as its bytes go past. It lives on from one read to the next, so
// that takeField carries on with a field the read buffer cut anywhere.
struct Field {
    double value = 0.0; // the double built digit by digit so far
    double znak = 1.0;
    // In the integer part 0. In the fraction part the place of the digit
    // to come: 1 right after the point, 2 after one fraction digit, and so on.
    int drob = 0;
    bool started = false; // a minus sign counts only as the first byte
    Decimal written;      // the significant digits the value took so far
    int zeros = 0;        // zero digits after the last non-zero one, not yet in written
};

// Takes the bytes of field from p up to the first space or end, and returns
// where it stopped; nullptr once they break the syntax: an optional minus
// sign, then digits with at most one point among them.
const char *takeField(Field &field, const char *p, const char *end);

// The value of the field arr[start, end), if it is one.
std::optional<double> getCoeff(std::size_t start, std::size_t end, const char *arr);

// The file's content as it streams past: three fields at single spaces.
struct Content {
    std::array<Field, 3> fields; // those before the spaces so far, then the one after them
    std::size_t countSpace = 0;
    std::uint64_t size = 0;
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
