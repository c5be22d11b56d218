#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

// "%.2f" of any double: a sign, up to 309 integer digits, a point and two
// decimals ("inf" and "nan" are shorter).
inline constexpr std::size_t maxNumberLength = 1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + 2;

// Room for the longest sentence, two such numbers in the two-roots text.
inline constexpr std::size_t messageCapacity = 1024;
using MessageBuffer = std::array<char, messageCapacity>;

// The sentence that states the real solutions of a·x² + b·x + c = 0. It is
// either a fixed text or printed into buffer.
std::string_view rootsMessage(double a, double b, double c, MessageBuffer &buffer);

// Creates or empties the file name and writes message into it. A file that
// cannot be written is left alone, silently.
void writeResult(const char *name, std::string_view message);

// Writes the sentence for a, b and c into the file name; returns 0.
int writeRootsToFile(const char *name, double a, double b, double c);
