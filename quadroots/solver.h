#pragma once

#include "exact.h"
#include "reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

// Any double printed to printedPlaces places: a sign, up to 309 integer
// digits, a point and the places ("inf" and "nan" are shorter).
inline constexpr std::size_t maxPrintedDouble =
    1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + printedPlaces;

// The longest sentence is the two-roots one, "Корни уравнения: x1, x2": 31
// bytes, two numbers and the 2 between them.
inline constexpr std::size_t maxNumberLength = std::max(maxRootLength, maxPrintedDouble);
inline constexpr std::size_t messageCapacity = 31 + 2 * maxNumberLength + 2;
using MessageBuffer = std::array<char, messageCapacity>;

// The sentence that states the real solutions of a·x² + b·x + c = 0. It is
// either a fixed text or printed into buffer. When a, b and c are finite,
// the exact unit (exact.cpp, on the whole numbers of natural.cpp) works
// out from the digits as written how many solutions there are and prints
// each, and this unit puts them into the sentence of that case; with an
// infinite coefficient, the case and the numbers come from IEEE
// arithmetic on the doubles.
std::string_view rootsMessage(const Coefficients &abc, MessageBuffer &buffer);

// Creates or empties the file name and writes message into it. A file that
// cannot be written is left alone, silently.
void writeResult(const char *name, std::string_view message);

// Writes the sentence for abc into the file name; returns 0.
int writeRootsToFile(const char *name, const Coefficients &abc);
