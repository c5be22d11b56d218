#pragma once

#include "decimal.h"

#include <array>
#include <cstddef>

// Exact arithmetic on a, b and c as written, for a·x² + b·x + c = 0.
//
// Each printed number is the exact solution rounded to two places, halves
// away from zero ("0.125" gives "0.13", "-0.125" "-0.13"), with all its
// integer digits: a minus sign for a negative value, also when it rounds to
// "-0.00", none for an exact zero. Each function writes its text at out and
// returns where the text ends.

// A finite field is below 10^309 and, when not zero, at least 10^-308, so a
// root is below |b| / |a| + √(|c| / |a|) < 2 · 10^617: at most 618 integer
// digits, and a sign, a point and two decimals around them.
inline constexpr std::size_t maxRootDigits = 618;
inline constexpr std::size_t maxRootLength = 1 + maxRootDigits + 1 + 2;

// The sign of b² − 4ac: -1, 0 or 1.
int discriminantSign(const std::array<Decimal, 3> &abc);

// −c / b, for b not zero.
char *printLinearSolution(const std::array<Decimal, 3> &abc, char *out);

// −b / 2a, for a not zero: the root when b² − 4ac is 0.
char *printDoubleRoot(const std::array<Decimal, 3> &abc, char *out);

// (−b + √D) / 2a, then separator, then (−b − √D) / 2a, for a not zero and
// D = b² − 4ac above 0.
char *printTwoRoots(const std::array<Decimal, 3> &abc, const char *separator, char *out);
