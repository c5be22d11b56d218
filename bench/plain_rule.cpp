// The result sentence for coefficients.txt in the current directory, from
// the plain digit-by-digit rule and the plain statement of the digits that
// count: a reference for quadroots on large files, whose fields are all
// valid.
#include "plain_rule.h"
#include "solver.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main()
{
    std::ifstream in("coefficients.txt", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    const std::optional<std::array<std::string_view, 3>> fields = threeFields(content);
    if (!fields) {
        // Other than two spaces: the content is invalid however valid its
        // fields are.
        const std::string_view invalid = "Файл содержит символы или другие некорректные данные";
        return std::fwrite(invalid.data(), 1, invalid.size(), stdout) == invalid.size() ? 0 : 1;
    }
    Coefficients abc{plainRule((*fields)[0]), plainRule((*fields)[1]), plainRule((*fields)[2])};
    const std::array<double, 3> values = {abc.a, abc.b, abc.c};
    for (std::size_t i = 0; i < 3; ++i)
        if (std::isfinite(values[i]))
            abc.written[i] = plainDecimal((*fields)[i]);
    MessageBuffer buffer;
    const std::string_view message = rootsMessage(abc, buffer);
    return std::fwrite(message.data(), 1, message.size(), stdout) == message.size() ? 0 : 1;
}
