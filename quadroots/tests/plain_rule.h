#pragma once

#include "decimal.h"
#include "powers_of_ten.h"

#include <algorithm>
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

// The digits of a valid field of finite value as plainly stated: those
// before the point and the first 308 after it, the zeros before the first
// non-zero one and after the last dropped.
inline Decimal plainDecimal(std::string_view field)
{
    Decimal d;
    d.negative = field.starts_with('-');
    field.remove_prefix(d.negative ? 1 : 0);
    const std::size_t point = std::min(field.find('.'), field.size());
    std::string_view integer = field.substr(0, point);
    integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
    std::string_view fraction = field.substr(std::min(point + 1, field.size())).substr(0, 308);
    d.exponent = -static_cast<int>(fraction.size());
    for (std::string_view part : {integer, fraction})
        for (char ch : part)
            if (d.count != 0 || ch != '0')
                d.digits[d.count++] = static_cast<std::uint8_t>(ch - '0');
    for (; d.count != 0 && d.digits[d.count - 1] == 0; --d.count)
        ++d.exponent;
    return d;
}
