#pragma once

#include "decimal.h"

#include <array>

// The sign of b² − 4ac, exactly, for a, b and c as written: -1, 0 or 1.
int discriminantSign(const std::array<Decimal, 3> &abc);
