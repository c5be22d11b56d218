#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr std::string_view heartbeat = "Я работаю\n";
constexpr std::string_view interruptAnswer = "Не мешай мне работать\n";
constexpr std::string_view quitAnswer = "Тебе не прервать меня\n";

constexpr long long nanosecondsPerSecond = 1000000000;

constexpr timespec toTimespec(long long nanoseconds)
{
    return {.tv_sec = static_cast<time_t>(nanoseconds / nanosecondsPerSecond),
            .tv_nsec = static_cast<long>(nanoseconds % nanosecondsPerSecond)};
}

// Waits until standard output takes more. Its open file may be
// non-blocking: a terminal's descriptors share one, and a program run
// before may have left O_NONBLOCK on it. The flags stay as they are, since
// the shell shares them. How the wait ends does not matter: the write that
// follows tells. When poll itself fails, as it does under a limit of no
// descriptors at all, a tenth of a second on the clock takes its place, so
// that the write is not tried again at once.
void awaitRoom()
{
    constexpr timespec retryDelay = toTimespec(nanosecondsPerSecond / 10);
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&room, 1, -1) < 0 && errno != EINTR)
        (void)nanosleep(&retryDelay, nullptr);
}

// The rest of a line that a failed write left unwritten. It goes out
// before anything new, so that no line is glued to a cut one. One is
// enough: the heartbeat and the handler never run at once, since both
// signals are held in each.
std::string_view unwritten;

// Writes text straight to the descriptor, finishing it after a short count:
// a stalled terminal that a signal interrupts returns one, and so does a
// disk that fills. On an error, such as a full disk, keeps the rest in
// unwritten and says so.
bool writeOut(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            awaitRoom();
            continue;
        }
        if (n <= 0) {
            unwritten = text;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the whole line after the rest of the one before, if a failed
// write cut that. A failed write has no one to tell: a line that finds no
// room is lost, and what is written is whole lines in order. Safe inside a
// signal handler.
void writeLine(std::string_view line)
{
    if (writeOut(std::exchange(unwritten, {})))
        (void)writeOut(line);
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

// The monotonic clock in nanoseconds, or nothing when it cannot be read.
std::optional<long long> monotonicNow()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return std::nullopt;
    return now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
}

// A heartbeat written this long after it was due is late, as after a stop
// or a write that a stalled terminal held back.
constexpr long long lateness = nanosecondsPerSecond / 10;

// When the heartbeat after the one just written is due: a second after
// that one was due, so that delays do not add up. A heartbeat that came
// late, or at once after an answer (nothing was due), starts the schedule
// again from itself, so that the next one never follows at once. Nothing
// when the clock cannot be read.
std::optional<long long> nextDue(std::optional<long long> due)
{
    const std::optional<long long> now = monotonicNow();
    if (!now)
        return std::nullopt;
    if (!due || *now - *due >= lateness)
        due = now;
    return *due + nanosecondsPerSecond;
}

// Sets the timer to run out at the deadline, or a plain second from now
// when there is none. Setting it clears an expiry that was not read, so the
// timer is never read: the poll sees only the expiry set here.
bool setTimer(int timer, std::optional<long long> deadline)
{
    const itimerspec once{.it_interval = {}, .it_value = toTimespec(deadline.value_or(nanosecondsPerSecond))};
    return timerfd_settime(timer, deadline ? TFD_TIMER_ABSTIME : 0, &once, nullptr) == 0;
}

// Waits for the timer with SIGINT and SIGQUIT let through by mask: true
// when it ran out, false when an answer ended the wait, and nothing when
// the poll failed, as it does under a limit of no descriptors at all. A
// stop does not end it, so after SIGCONT it goes on to the expiry, which
// has passed if the second ran out meanwhile.
std::optional<bool> awaitTimer(int timer, const sigset_t &mask)
{
    pollfd expiry{timer, POLLIN, 0};
    if (ppoll(&expiry, 1, nullptr, &mask) >= 0)
        return true;
    if (errno == EINTR)
        return false;
    return std::nullopt;
}

// The same wait without a timer, to the same deadline on the same clock,
// or for a plain second when there is none or the clock fails. The two
// signals stay blocked and are taken here, and answered one a pause as the
// handler answers them: true when the wait ran out, false when it answered
// one. A stop ends this wait at SIGCONT; the wait then goes on to the
// deadline, which has passed if the second ran out meanwhile.
bool pauseWithoutTimer(std::optional<long long> deadline)
{
    const sigset_t answered = answeredSignals();
    for (;;) {
        const std::optional<long long> now = monotonicNow();
        const bool scheduled = deadline && now;
        const long long left = scheduled ? *deadline - *now : nanosecondsPerSecond;
        if (left <= 0)
            return true;
        const timespec wait = toTimespec(left);
        const int sig = sigtimedwait(&answered, nullptr, &wait);
        if (sig > 0) {
            handlerSign(sig);
            return false;
        }
        if (!scheduled)
            return true;
    }
}

// Waits until the next heartbeat is due (see nextDue) and returns when that
// was, or nothing when an answer ended the wait: the next heartbeat then
// follows at once. The timer keeps the deadline; without one, or when its
// poll fails, the wait goes on without it.
std::optional<long long> pauseOneSecond(int timer, const sigset_t &mask, std::optional<long long> lastDue)
{
    const std::optional<long long> deadline = nextDue(lastDue);
    std::optional<bool> ranOut;
    if (timer >= 0 && setTimer(timer, deadline))
        ranOut = awaitTimer(timer, mask);
    if (!ranOut)
        ranOut = pauseWithoutTimer(deadline);
    return *ranOut ? deadline : std::nullopt;
}

} // namespace

int main()
{
    const sigset_t answered = answeredSignals();

    // The handler stays installed. SA_RESTART, as signal() sets it, lets a
    // call that a handler interrupts go on instead of failing with EINTR;
    // the pause's ppoll ends all the same, since it is never restarted.
    // Both signals are held while either is answered, so answers come whole
    // and in the order of delivery. These calls cannot fail for these
    // signals.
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
    std::optional<long long> due;
    for (;;) {
        writeLine(heartbeat);
        due = pauseOneSecond(timer, pauseMask, due);
    }
}
