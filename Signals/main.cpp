// signals: writes a heartbeat once a second, and answers SIGINT and SIGQUIT
// with lines of its own instead of ending. Every other signal keeps its
// default action. The lines go out whole whatever the output does
// (output.h), and the pause keeps its second whichever of its calls fail
// (pause.h).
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

// Writes the answer to sig. It runs as the signal handler, and is called by
// the pause for a signal that the pause took itself.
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

// The handler stays installed. SA_RESTART, as signal() sets it, lets a call
// that a handler interrupts go on instead of failing with EINTR; the
// pause's waits end all the same, since none of them is restarted. The
// answered signals are all held while one is answered, so answers come
// whole and in the order of delivery. These calls cannot fail for these
// signals.
void installHandler(const sigset_t &answered)
{
    struct sigaction action {};
    action.sa_handler = handlerSign;
    action.sa_mask = answered;
    action.sa_flags = SA_RESTART;
    for (const Answer &answer : answers)
        (void)sigaction(answer.sig, &action, nullptr);
}

// Blocks the answered signals, so that an answer never lands inside a
// heartbeat, and returns the mask for the pause: the one the parent left,
// with them let through. One that comes while a heartbeat is written ends
// the pause at once. Any other signal the parent blocked stays blocked.
// A filter may refuse sigprocmask, which then writes no mask: the pause
// lets every signal through, and since the answered signals are not
// blocked either, an answer may cut into a heartbeat.
sigset_t blockAnswered(const sigset_t &answered)
{
    sigset_t pauseMask;
    if (sigprocmask(SIG_BLOCK, &answered, &pauseMask) != 0)
        sigemptyset(&pauseMask);
    for (const Answer &answer : answers)
        sigdelset(&pauseMask, answer.sig);
    return pauseMask;
}

} // namespace

int main()
{
    const sigset_t answered = answeredSignals();
    installHandler(answered);
    const Answering answering{answered, blockAnswered(answered), handlerSign};
    const int timer = preparePause();
    std::optional<long long> due;
    for (;;) {
        writeLine(heartbeat);
        due = pauseOneSecond(timer, answering, due);
    }
}
