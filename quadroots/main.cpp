#include "reader.h"
#include "solver.h"

#include <csignal>

namespace {

constexpr char invalidData[] = "Файл содержит символы или другие некорректные данные";

// Writes the invalid-data sentence into the file name; returns 0, as
// writeRootsToFile does.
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
    // readFile's console message waits in the stdout buffer until the
    // program ends. With standard output closed, result.txt may take
    // descriptor 1; it is closed again by then, so the message cannot
    // land in it.
    const char *fileResult = "result.txt";
    if (std::optional<Coefficients> triple = readFile("coefficients.txt"))
        writeRootsToFile(fileResult, *triple);
    else
        error(fileResult);
    return 0;
}
