// signals: writes a heartbeat once a second, and answers SIGINT and SIGQUIT
// with lines of its own instead of ending; every other signal keeps the
// action it inherited. The answered signals are blocked but during the
// pause (pause.h), so that an answer never cuts into a heartbeat.
#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>

#include "output.h"
#include "pause.h"

namespace {

constexpr std::string_view heartbeat = "Я работаю\n";

// The signals the program answers, each with its line. The handler, its
// installation and the masks are made from this table alone.
struct Answer {
    int sig;
    std::string_view line;
};

constexpr Answer answers[] = {
    {SIGINT, "Не мешай мне работать\n"},
    {SIGQUIT, "Тебе не прервать меня\n"},
};

// Writes the answer to sig.
void handlerSign(int sig)
{
    const int savedErrno = errno;
    for (const Answer &answer : answers)
        if (answer.sig == sig)
            writeLine(answer.line);
    errno = savedErrno;
}

// Installs the handler for the answered signals, and returns their set.
// The handler stays installed. They are all held while one is answered,
// so that answers come whole and in the order of delivery. sigaction
// cannot fail here: the handler and the signals are valid, and both can
// be caught.
sigset_t installHandler()
{
    struct sigaction action {};
    action.sa_handler = handlerSign;
    sigemptyset(&action.sa_mask);
    for (const Answer &answer : answers)
        sigaddset(&action.sa_mask, answer.sig);
    for (const Answer &answer : answers)
        (void)sigaction(answer.sig, &action, nullptr);
    return action.sa_mask;
}

// Blocks the answered signals and returns the mask for the pause: the one
// the parent left, without them.
sigset_t blockAnswered(const sigset_t &answered)
{
    sigset_t pauseMask;
    if (sigprocmask(SIG_BLOCK, &answered, &pauseMask) != 0)
        endWithError("sigprocmask");
    for (const Answer &answer : answers)
        sigdelset(&pauseMask, answer.sig);
    return pauseMask;
}

} // namespace

int main()
{
    const sigset_t answered = installHandler();
    const sigset_t pauseMask = blockAnswered(answered);
    preparePause();
    std::optional<long long> due;
    for (;;) {
        writeLine(heartbeat);
        due = pauseOneSecond(pauseMask, due);
    }
}
