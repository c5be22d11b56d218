// The result sentence for coefficients.txt in the current directory, from
// the plain digit-by-digit rule: a reference for quadroots on large files,
// whose fields are all valid.
#include "plain_rule.h"
#include "solver.h"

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
    const double a = plainRule((*fields)[0]);
    const double b = plainRule((*fields)[1]);
    const double c = plainRule((*fields)[2]);
    // The case from D in doubles: the bench's files are far from a double
    // root, where the exact discriminant has the same sign.
    MessageBuffer buffer;
    const std::string_view message = rootsMessage(a, b, c, std::nullopt, buffer);
    return std::fwrite(message.data(), 1, message.size(), stdout) == message.size() ? 0 : 1;
}
