#pragma once

#include <cmath>
#include <string_view>

// The conversion of a valid field as plainly stated: every digit goes
// through the arithmetic, with no shortcut for long fields.
inline double plainRule(std::string_view field)
{
    double value = 0.0;
    double znak = 1.0;
    int drob = 0;
    if (!field.empty() && field[0] == '-') {
        znak = -1.0;
        field.remove_prefix(1);
    }
    for (char ch : field) {
        if (ch == '.')
            drob = 1;
        else if (drob == 0)
            value = value * 10 + (ch - '0');
        else
            value = value + (ch - '0') / std::pow(10.0, drob++);
    }
    return value * znak;
}
