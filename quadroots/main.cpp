#include "reader.h"
#include "solver.h"

#include <csignal>

namespace {

constexpr char invalidData[] = "Файл содержит символы или другие некорректные данные";

// Writes the invalid-data sentence into the file name. It always returns
// 0, which no caller reads.
int error(const char *name)
{
    writeResult(name, invalidData);
    return 0;
}

} // namespace

int main()
{
    // The exit status is always 0: a closed standard output or a file size
    // limit makes a write fail like any other, silently, instead of ending
    // the program. Ignoring a signal cannot fail.
    (void)signal(SIGPIPE, SIG_IGN);
    (void)signal(SIGXFSZ, SIG_IGN);
    const char *fileResult = "result.txt";
    if (std::optional<Coefficients> triple = readFile("coefficients.txt"))
        writeRootsToFile(fileResult, *triple);
    else
        error(fileResult);
    return 0;
}
