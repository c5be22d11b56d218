#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A finite field has at most 309 integer digits, the 310th making its value
// infinite, and 308 fraction places: so at most 617 significant digits.
inline constexpr std::size_t maxSignificantDigits = 617;

// A number as a field writes it: ±digits · 10^exponent, digits being its
// significant ones, from the first non-zero digit to the last, most
// significant first. No digits is zero, whatever the sign and exponent.
struct Decimal {
    std::array<std::uint8_t, maxSignificantDigits> digits; // the values 0 to 9; only count are set
    std::size_t count = 0;
    int exponent = 0;
    bool negative = false;
};
