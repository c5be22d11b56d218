#pragma once

#include "exact.h"
#include "reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The sentences without numbers.
inline constexpr std::string_view infinitelyMany = "Уравнение имеет бесконечно много решений.";
inline constexpr std::string_view noSolution = "Уравнение не имеет решений.";
inline constexpr std::string_view noRoots = "Корней нет";
// The sentences with numbers, each up to its first number; two roots stand
// apart by rootSeparator.
inline constexpr std::string_view oneSolution = "Уравнение имеет одно решение: x = ";
inline constexpr std::string_view oneRoot = "Корень один: ";
inline constexpr std::string_view twoRoots = "Корни уравнения: ";
inline constexpr std::string_view rootSeparator = ", ";

// Any double printed to printedPlaces places: a sign, up to
// maxIntegerDigits integer digits, a point and the places ("inf" and "nan"
// are shorter).
inline constexpr std::size_t maxPrintedDouble = 1 + maxIntegerDigits + 1 + printedPlaces;

// The widest number, printed either way, and the longest sentence with the
// widest numbers in it, and a byte for the zero that snprintf puts after a
// double.
inline constexpr std::size_t maxNumberLength = std::max(maxRootLength, maxPrintedDouble);
inline constexpr std::size_t messageCapacity =
    std::max({oneSolution.size() + maxNumberLength, oneRoot.size() + maxNumberLength,
              twoRoots.size() + maxNumberLength + rootSeparator.size() + maxNumberLength}) +
    1;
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

// Writes the sentence for abc into the file name. It always returns 0,
// which no caller reads.
int writeRootsToFile(const char *name, const Coefficients &abc);
