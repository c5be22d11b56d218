#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr std::string_view heartbeat = "Я работаю\n";
constexpr std::string_view interruptAnswer = "Не мешай мне работать\n";
constexpr std::string_view quitAnswer = "Тебе не прервать меня\n";

// Waits until standard output takes more. Its open file may be
// non-blocking: a terminal's descriptors share one, and a program run
// before may have left O_NONBLOCK on it. The flags stay as they are, since
// the shell shares them. How the wait ends does not matter: the write that
// follows tells.
void awaitRoom()
{
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    (void)poll(&room, 1, -1);
}

// Writes the whole line straight to the descriptor, finishing it after a
// short count: a stalled terminal that a signal interrupts returns one.
// Safe inside a signal handler.
void writeLine(std::string_view line)
{
    while (!line.empty()) {
        const ssize_t n = write(STDOUT_FILENO, line.data(), line.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            awaitRoom();
            continue;
        }
        // A failed write has no one to tell.
        if (n <= 0)
            return;
        line.remove_prefix(static_cast<std::size_t>(n));
    }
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

sigset_t answeredSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGQUIT);
    return set;
}

constexpr long long nanosecondsPerSecond = 1000000000;

long long monotonicNanoseconds()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
}

// The same second without a timer, as when the parent left no descriptor
// free, against a deadline on the timer's clock. The two signals stay
// blocked and are taken here, and answered one a pause as the handler
// answers them. A stop ends this wait at SIGCONT, where a poll would be
// restarted with the time it had left; the wait then goes on to the
// deadline, which has passed if the second ran out meanwhile.
void pauseWithoutTimer()
{
    const sigset_t answered = answeredSignals();
    const long long deadline = monotonicNanoseconds() + nanosecondsPerSecond;
    for (long long left = nanosecondsPerSecond; left > 0; left = deadline - monotonicNanoseconds()) {
        const timespec wait{static_cast<time_t>(left / nanosecondsPerSecond),
                            static_cast<long>(left % nanosecondsPerSecond)};
        const int sig = sigtimedwait(&answered, nullptr, &wait);
        if (sig > 0) {
            handlerSign(sig);
            return;
        }
    }
}

// Waits a second with SIGINT and SIGQUIT let through by mask, and ends as
// soon as one of them has been answered. The second is kept on a timer:
// after a stop it has already run out, so SIGCONT brings the next heartbeat
// at once, where a poll timeout would start again with what was left.
void pauseOneSecond(int timer, const sigset_t &mask)
{
    constexpr itimerspec fromNow{{0, 0}, {1, 0}};
    pollfd expiry{timer, POLLIN, 0};
    if (timer >= 0 && timerfd_settime(timer, 0, &fromNow, nullptr) == 0) {
        (void)ppoll(&expiry, 1, nullptr, &mask);
        return;
    }
    pauseWithoutTimer();
}

} // namespace

int main()
{
    const sigset_t answered = answeredSignals();

    // As the library's signal() installs it: restarting calls and staying
    // installed. Both signals are held while either is answered, so answers
    // come whole and in the order of delivery. These calls cannot fail for
    // these signals.
    struct sigaction action {};
    action.sa_handler = handlerSign;
    action.sa_mask = answered;
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGINT, &action, nullptr);
    (void)sigaction(SIGQUIT, &action, nullptr);

    // The two signals are held except during the pause, so an answer never
    // lands inside a heartbeat. The pause lets them through atomically, or
    // takes them itself when it has no timer: one that came while a
    // heartbeat was written ends the pause at once, and the next heartbeat
    // follows. Any other signal the parent blocked stays blocked.
    sigset_t pauseMask;
    (void)sigprocmask(SIG_BLOCK, &answered, &pauseMask);
    sigdelset(&pauseMask, SIGINT);
    sigdelset(&pauseMask, SIGQUIT);

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    for (;;) {
        writeLine(heartbeat);
        pauseOneSecond(timer, pauseMask);
    }
}
