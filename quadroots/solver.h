#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

// "%.2f" of any double: a sign, up to 309 integer digits, a point and two
// decimals ("inf" and "nan" are shorter).
inline constexpr std::size_t maxNumberLength = 1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + 2;

// Room for the longest sentence, two such numbers in the two-roots text.
inline constexpr std::size_t messageCapacity = 1024;
using MessageBuffer = std::array<char, messageCapacity>;

// The sentence that states the real solutions of a·x² + b·x + c = 0. It is
// either a fixed text or printed into buffer. exactSign, when given, is the
// sign of b² − 4ac for the numbers as written, which a, b and c only
// approximate; it picks the case when they are finite. Without it, and for
// infinite coefficients, the sign of D in doubles picks it.
std::string_view rootsMessage(double a, double b, double c, std::optional<int> exactSign,
                              MessageBuffer &buffer);

// Creates or empties the file name and writes message into it. A file that
// cannot be written is left alone, silently.
void writeResult(const char *name, std::string_view message);

// Writes the sentence for a, b and c into the file name, the case picked by
// exactSign as for rootsMessage; returns 0.
int writeRootsToFile(const char *name, double a, double b, double c, int exactSign);
