#pragma once

#include "powers_of_ten.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The fields between the spaces, if there are exactly three of them.
inline std::optional<std::array<std::string_view, 3>> threeFields(std::string_view content)
{
    std::array<std::string_view, 3> fields;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t space = content.find(' ');
        if ((space == std::string_view::npos) != (i == 2))
            return std::nullopt;
        fields[i] = content.substr(0, space);
        content.remove_prefix(i == 2 ? content.size() : space + 1);
    }
    return fields;
}

// The conversion of a valid field as plainly stated: every digit goes
// through the arithmetic, with no shortcut for long fields. A fraction
// digit past 10^308 would add d / infinity, zero.
inline double plainRule(std::string_view field)
{
    double value = 0.0;
    double znak = 1.0;
    std::size_t drob = 0;
    if (!field.empty() && field[0] == '-') {
        znak = -1.0;
        field.remove_prefix(1);
    }
    for (char ch : field) {
        if (ch == '.')
            drob = 1;
        else if (drob == 0)
            value = value * 10 + (ch - '0');
        else if (drob < powersOfTen.size())
            value = value + (ch - '0') / powersOfTen[drob++];
    }
    return value * znak;
}
