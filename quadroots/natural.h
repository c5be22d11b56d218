#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Whole numbers of up to maxDigits decimal digits, in base 10^9: a limb
// holds nine digits, so the decimal digits fall into limbs nine by nine,
// and a limb product with two limbs beside it fits in 64 bits, the same on
// every machine.
inline constexpr std::uint32_t base = 1000000000;
inline constexpr std::size_t baseDigits = 9;

// The largest number held sets the size: the exact roots form none above
// 40000 · (b² − 4ac) < 2 · 10^1239, 1240 digits (exact.cpp checks that
// bound), which take 138 limbs.
inline constexpr std::size_t maxLimbs = 138;
inline constexpr std::size_t maxDigits = maxLimbs * baseDigits;

struct Natural {
    std::array<std::uint32_t, maxLimbs> limbs; // the least significant first; only size of them are set
    std::size_t size = 0;                      // no leading zero limb: 0 has none
};

// The rules a caller keeps, which these functions do not check:
// - every result, and every value in between, is below 10^maxDigits;
// - a factor or addend m is a single limb, below 10^9;
// - subtract(x, y) has x >= y, writeQuotient a q above 0;
// - the output of product is neither of its inputs.

// The number that the decimal digits write, the most significant first.
void setDigits(std::span<const std::uint8_t> digits, Natural &x);

// Copies the limbs in use only.
void assign(Natural &to, const Natural &from);

// -1, 0 or 1 as x is below, equal to or above y.
int compare(const Natural &x, const Natural &y);

void add(Natural &x, std::uint32_t m);
void add(Natural &x, const Natural &y);
void subtract(Natural &x, const Natural &y);
void multiply(Natural &x, std::uint32_t m);

// p = x · y.
void product(const Natural &x, const Natural &y, Natural &p);

// x · 10^places.
void scale(Natural &x, std::size_t places);

// ⌊√y⌋, and whether it is √y.
struct SquareRoot {
    Natural floor;
    bool exact = true;
};

void setSquareRoot(const Natural &y, SquareRoot &root);

// Writes the decimal digits of ⌊m / q⌋ at out, without leading zeros, none
// at all for 0, and returns where they end.
char *writeQuotient(const Natural &m, const Natural &q, char *out);
