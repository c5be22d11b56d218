// Reads each coefficient file named as quadroots reads its own and prints
// one line for it: the name, the coefficients' bits and the sentence for
// result.txt. Builds for different machines must print the same lines.
#include "reader.h"
#include "solver.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

const char invalidData[] = "Файл содержит символы или другие некорректные данные";

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::optional<Coefficients> triple = readFile(argv[i]);
        if (!triple) {
            std::printf("%s\tinvalid\t%s\n", argv[i], invalidData);
            continue;
        }
        MessageBuffer buffer;
        const std::string_view message = rootsMessage(*triple, buffer);
        std::printf("%s\t%a %a %a\t%.*s\n", argv[i], triple->a, triple->b, triple->c,
                    static_cast<int>(message.size()), message.data());
    }
    return 0;
}
