#pragma once

#include "decimal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The solutions of a·x² + b·x + c = 0 worked out from a, b and c as
// written, exactly.
//
// Each number is the exact solution rounded to printedPlaces places, halves
// away from zero ("0.125" gives "0.13", "-0.125" "-0.13"), with all its
// integer digits: a minus sign for a negative value, also when it rounds to
// "-0.00", none for an exact zero.
inline constexpr std::size_t printedPlaces = 2;

// A root is worked out in halves of its last printed place, so that
// rounding halves away from zero takes a floor. For two places that is
// 2 · 100 = 200 halves to the unit, and D is multiplied by their square,
// (2 · 100)² = 40000, before its square root is taken.
inline constexpr std::uint64_t halvesPerUnit = [] {
    std::uint64_t halves = 2;
    for (std::size_t place = 0; place < printedPlaces; ++place)
        halves *= 10;
    return halves;
}();
inline constexpr std::uint64_t halvesSquared = halvesPerUnit * halvesPerUnit;

// A finite field is below 10^maxIntegerDigits and, when not zero, at least
// 10^-lastFinitePlace, so a solution is at most |b| / |a| + √(|c| / |a|) <
// 2 · 10^maxSignificantDigits, and −c / b is below 10^maxSignificantDigits:
// at most maxSignificantDigits + 1 integer digits, with a sign, a point and
// the places around them.
inline constexpr std::size_t maxRootDigits = maxSignificantDigits + 1;
inline constexpr std::size_t maxRootLength = 1 + maxRootDigits + 1 + printedPlaces;

struct PrintedNumber {
    std::array<char, maxRootLength> text; // only length of them are set
    std::size_t length = 0;

    std::string_view shown() const { return {text.data(), length}; }
};

// For a = 0 the one solution −c / b; else the roots, as many as the sign
// of b² − 4ac gives: none, one (−b / 2a) or two, (−b + √D) / 2a first.
struct Solutions {
    std::size_t count = 0;
    std::array<PrintedNumber, 2> numbers; // the first count of them
};

// The solutions for finite a, b and c, a or b not zero.
Solutions solveExactly(const std::array<Decimal, 3> &abc);
