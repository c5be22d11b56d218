#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// A finite double is below 10^309, so it has at most 309 integer digits,
// and so has a finite field: a 310th digit makes its value infinite.
inline constexpr std::size_t maxIntegerDigits = std::numeric_limits<double>::max_exponent10 + 1;

// A fraction digit d at place k adds d / 10^k, and 10^308 is the last
// power of ten that is finite: past its place a digit adds d / ∞, nothing,
// and the reader skips it.
inline constexpr int lastFinitePlace = std::numeric_limits<double>::max_exponent10;

// The most significant digits a finite field has: its integer digits and
// its places.
inline constexpr std::size_t maxSignificantDigits =
    maxIntegerDigits + static_cast<std::size_t>(lastFinitePlace);

// A number as a field writes it: ±digits · 10^exponent, digits being its
// significant ones, from the first non-zero digit to the last, most
// significant first. No digits is zero, whatever the sign and exponent.
struct Decimal {
    std::array<std::uint8_t, maxSignificantDigits> digits; // the values 0 to 9; only count are set
    std::size_t count = 0;
    int exponent = 0;
    bool negative = false;
};
