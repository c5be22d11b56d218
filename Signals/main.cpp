// signals: writes a heartbeat once a second, and answers SIGINT and SIGQUIT
// with lines of its own instead of ending. Every other signal keeps its
// default action. The answered signals stay blocked but in the pause
// between heartbeats (pause.h), so that an answer never lands inside a
// heartbeat, and the lines go out whole whatever the output does
// (output.h).
#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>

#include "output.h"
#include "pause.h"

namespace {

constexpr std::string_view heartbeat = "Я работаю\n";

// The signals the program answers, each with its line. The handler, its
// installation and both masks are made from this table alone.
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

sigset_t answeredSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const Answer &answer : answers)
        sigaddset(&set, answer.sig);
    return set;
}

// The handler stays installed. The answered signals are all held while one
// is answered, so that answers come whole and in the order of delivery.
// sigaction cannot fail here: the handler and the signals are valid, and
// neither signal is one that cannot be caught.
void installHandler(const sigset_t &answered)
{
    struct sigaction action {};
    action.sa_handler = handlerSign;
    action.sa_mask = answered;
    for (const Answer &answer : answers)
        (void)sigaction(answer.sig, &action, nullptr);
}

// Blocks the answered signals and returns the mask for the pause: the one
// the parent left, with them let through. Any other signal the parent
// blocked stays blocked.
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
    const sigset_t answered = answeredSignals();
    installHandler(answered);
    const sigset_t pauseMask = blockAnswered(answered);
    preparePause();
    std::optional<long long> due;
    for (;;) {
        writeLine(heartbeat);
        due = pauseOneSecond(pauseMask, due);
    }
}
