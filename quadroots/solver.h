#pragma once

#include "exact.h"
#include "reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

// "%.2f" of any double: a sign, up to 309 integer digits, a point and two
// decimals ("inf" and "nan" are shorter).
inline constexpr std::size_t maxPrintedDouble = 1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + 2;

// The longest sentence is the two-roots one, "Корни уравнения: x1, x2": 31
// bytes, two numbers and the 2 between them.
inline constexpr std::size_t maxNumberLength = std::max(maxRootLength, maxPrintedDouble);
inline constexpr std::size_t messageCapacity = 31 + 2 * maxNumberLength + 2;
using MessageBuffer = std::array<char, messageCapacity>;

// The sentence that states the real solutions of a·x² + b·x + c = 0. It is
// either a fixed text or printed into buffer. When a, b and c are finite,
// the case and every number come from the digits as written, exactly;
// with an infinite coefficient, from IEEE arithmetic on the doubles.
std::string_view rootsMessage(const Coefficients &abc, MessageBuffer &buffer);

// Creates or empties the file name and writes message into it. A file that
// cannot be written is left alone, silently.
void writeResult(const char *name, std::string_view message);

// Writes the sentence for abc into the file name; returns 0.
int writeRootsToFile(const char *name, const Coefficients &abc);
