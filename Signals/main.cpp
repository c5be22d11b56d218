#include <cerrno>
#include <csignal>
#include <string_view>

#include <unistd.h>

namespace {

constexpr std::string_view heartbeat = "Я работаю\n";
constexpr std::string_view interruptAnswer = "Не мешай мне работать\n";
constexpr std::string_view quitAnswer = "Тебе не прервать меня\n";

// One write a line, straight to the descriptor: a line is never split by
// another, and the lines of the loop and of the handler keep their order
// on a pipe or in a file as well.
void writeLine(std::string_view line)
{
    // A failed write has no one to tell.
    [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
}

void handlerSign(int sig)
{
    const int savedErrno = errno;
    if (sig == SIGINT)
        writeLine(interruptAnswer);
    else if (sig == SIGQUIT)
        writeLine(quitAnswer);
    errno = savedErrno;
}

} // namespace

int main()
{
    // The library's signal() keeps the handler installed after each
    // delivery. It cannot fail for these two signals.
    (void)signal(SIGINT, handlerSign);
    (void)signal(SIGQUIT, handlerSign);
    for (;;) {
        writeLine(heartbeat);
        // A signal ends the sleep early; the next heartbeat then follows at once.
        sleep(1);
    }
}
