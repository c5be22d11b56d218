#pragma once

#include <climits>
#include <optional>
#include <string_view>

// The coefficients of a·x² + b·x + c = 0, in the order the file holds them.
struct Coefficients {
    double a;
    double b;
    double c;
};

// Sizes and positions in the file are ints, so a larger file is invalid data.
inline constexpr long long maxFileSize = INT_MAX;

// The value of the field arr[start, end): an optional minus sign, then
// digits with at most one point among them. Nothing otherwise.
std::optional<double> getCoeff(int start, int end, const char *arr);

// Three fields separated by single spaces; content.size() <= maxFileSize.
std::optional<Coefficients> parseCoefficients(std::string_view content);

// The coefficients held in the file name. When the file cannot be read,
// says so on standard output; when its content is invalid, stays silent.
std::optional<Coefficients> readFile(const char *name);
