// Checks the coefficient parser against a separate statement of the file
// format, and each accepted value against the plain digit-by-digit rule.
#include "plain_rule.h"
#include "reader.h"
#include "solver.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// A field: an optional leading minus, then digits and at most one point.
bool validField(std::string_view field)
{
    if (field.starts_with('-'))
        field.remove_prefix(1);
    int points = 0;
    for (char ch : field) {
        if (ch == '.')
            ++points;
        else if (ch < '0' || ch > '9')
            return false;
    }
    return points <= 1;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// A field of at most 15 digits, with or without a minus, is its exact value.
void checkShortInteger(std::string_view field, double value)
{
    const bool negative = field.starts_with('-');
    const std::string_view digits = field.substr(negative ? 1 : 0);
    long long n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || digits.size() > 15 || error != std::errc() || end != digits.data() + digits.size())
        return;
    check(value == (negative ? -static_cast<double>(n) : static_cast<double>(n)));
    check(std::signbit(value) == negative);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);
    const std::optional<Coefficients> triple = parseCoefficients(content);
    const std::optional<std::array<std::string_view, 3>> fields = threeFields(content);
    const bool valid =
        fields && validField((*fields)[0]) && validField((*fields)[1]) && validField((*fields)[2]);
    check(triple.has_value() == valid);
    if (!triple)
        return 0;

    const std::array<double, 3> values = {triple->a, triple->b, triple->c};
    for (std::size_t i = 0; i < 3; ++i) {
        check(std::bit_cast<std::uint64_t>(values[i]) ==
              std::bit_cast<std::uint64_t>(plainRule((*fields)[i])));
        checkShortInteger((*fields)[i], values[i]);
    }
    MessageBuffer buffer;
    check(rootsMessage(triple->a, triple->b, triple->c, buffer).size() < messageCapacity);
    return 0;
}
