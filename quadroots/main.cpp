#include "reader.h"
#include "solver.h"

namespace {

constexpr char invalidData[] = "Файл содержит символы или другие некорректные данные";

int error(const char *name)
{
    writeResult(name, invalidData);
    return 0;
}

} // namespace

int main()
{
    const char *fileResult = "result.txt";
    if (std::optional<Coefficients> triple = readFile("coefficients.txt"))
        writeRootsToFile(fileResult, triple->a, triple->b, triple->c);
    else
        error(fileResult);
    return 0;
}
