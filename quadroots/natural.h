#pragma once

#include "exact.h" // the scale and the field bound that size a Natural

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

// The decimal digits of n, none for 0.
constexpr std::size_t digitsOf(std::uint64_t n)
{
    std::size_t digits = 0;
    for (; n > 0; n /= 10)
        ++digits;
    return digits;
}

// The limbs that hold a number of the given decimal digits.
constexpr std::size_t limbsFor(std::size_t digits)
{
    return (digits + baseDigits - 1) / baseDigits;
}

// The largest number held sets the size. At one exponent each field is a
// whole number below 10^maxSignificantDigits, so |b² − 4ac| <= b² + 4|ac|
// < 5 · 10^(2 · maxSignificantDigits), and no number formed in working out
// the roots is above halvesSquared times that: those digits, in whole
// limbs.
inline constexpr std::size_t maxLimbs = limbsFor(digitsOf(5 * halvesSquared) + 2 * maxSignificantDigits);
inline constexpr std::size_t maxDigits = maxLimbs * baseDigits;

// product writes the limbs of both its factors before it trims the top
// one, and its factors are fields: two fields' limbs must fit.
static_assert(2 * limbsFor(maxSignificantDigits) <= maxLimbs,
              "the product of two fields fits before it is trimmed");

struct Natural {
    std::array<std::uint32_t, maxLimbs> limbs; // the least significant first; only size of them are set
    std::size_t size = 0;                      // no leading zero limb: 0 has none
};

// The rules a caller keeps, which these functions do not check:
// - every result, and every value in between, is below 10^maxDigits;
// - a factor or addend m is a single limb, below 10^9;
// - subtract(x, y) has x >= y, writeQuotient a q above 0;
// - the output of product is neither of its inputs, and x.size + y.size
//   is at most maxLimbs.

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
