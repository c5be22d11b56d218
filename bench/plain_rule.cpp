// The result sentence for coefficients.txt in the current directory, from
// the plain digit-by-digit rule: a reference for quadroots on large files.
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
    const std::size_t first = content.find(' ');
    const std::size_t second = content.find(' ', first + 1);
    const std::string_view all = content;
    const double a = plainRule(all.substr(0, first));
    const double b = plainRule(all.substr(first + 1, second - first - 1));
    const double c = plainRule(all.substr(second + 1));
    MessageBuffer buffer;
    const std::string_view message = rootsMessage(a, b, c, buffer);
    return std::fwrite(message.data(), 1, message.size(), stdout) == message.size() ? 0 : 1;
}
