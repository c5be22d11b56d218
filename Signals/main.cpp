#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/select.h>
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
// descriptors at all or a filter that refuses it, pselect of no descriptor
// waits a tenth of a second instead, so that the write is not tried again
// at once; unlike nanosleep, both may be called from a signal handler.
// False when that fails too: with no wait left, trying again would spin.
bool awaitRoom()
{
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&room, 1, -1) >= 0 || errno == EINTR)
        return true;
    constexpr timespec retry = toTimespec(nanosecondsPerSecond / 10);
    return pselect(0, nullptr, nullptr, nullptr, &retry, nullptr) >= 0 || errno == EINTR;
}

// The rest of a line that a failed write cut. It goes out before anything
// new, so that no line is glued to a cut one. One is enough: the heartbeat
// and the handler never run at once, since both signals are held in each.
// Touched only with SIGINT and SIGQUIT blocked, or by the handler itself.
std::string_view unwritten;

// Writes text straight to the descriptor, finishing it after a short count:
// a stalled terminal that a signal interrupts returns one, and so does a
// disk that fills. Returns what an error, such as a full disk, or a full
// output with no way to wait for room, left unwritten: nothing when all of
// it went out.
std::string_view writeOut(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && awaitRoom())
            continue;
        if (n <= 0)
            return text;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return text;
}

// Writes the whole line after the rest of the one before, if a failed
// write cut that. A failed write has no one to tell. Only a line that was
// cut part-way keeps its rest; a line of which nothing was written is
// lost, so that what comes once there is room again is the current line,
// never a stale one, and what is written is whole lines in order. Safe
// inside a signal handler.
void writeLine(std::string_view line)
{
    unwritten = writeOut(unwritten);
    if (!unwritten.empty())
        return;
    const std::string_view rest = writeOut(line);
    if (rest.size() < line.size())
        unwritten = rest;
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

// How a wait that let SIGINT and SIGQUIT through ended, from its call's
// result and errno: true when it ran out, false when an answer cut it
// short (the call then fails with EINTR), and nothing when the call failed.
std::optional<bool> waitEnded(int result, int error)
{
    if (result >= 0)
        return true;
    if (error == EINTR)
        return false;
    return std::nullopt;
}

// Waits for the timer with SIGINT and SIGQUIT let through by mask,
// atomically, so that one that came before is answered at once: see
// waitEnded. The poll has no time of its own: after a stop it goes on to
// the expiry, which has passed if the second ran out meanwhile. It fails
// under a limit of no descriptors at all.
std::optional<bool> awaitTimer(int timer, const sigset_t &mask)
{
    pollfd expiry{timer, POLLIN, 0};
    const int result = ppoll(&expiry, 1, nullptr, &mask);
    return waitEnded(result, errno);
}

// Waits for the time given with SIGINT and SIGQUIT let through by mask,
// atomically: see waitEnded. A stop does not end the wait: after SIGCONT it
// goes on for as long as was left when the stop came. pselect of no
// descriptor rather than ppoll, whose checked form in glibc 2.36 passes
// the timeout on as one of a 32-bit time_t on 32-bit targets.
std::optional<bool> selectWithMask(const timespec &wait, const sigset_t &mask)
{
    const int result = pselect(0, nullptr, nullptr, nullptr, &wait, &mask);
    return waitEnded(result, errno);
}

// Sleeps with the mask set around the sleep, for when pselect fails: a
// signal that came before is answered as the mask is set, and the sleep
// then runs its whole time. A stop neither ends nor lengthens it. See
// waitEnded.
std::optional<bool> sleepWithMask(const timespec &wait, const sigset_t &mask)
{
    sigset_t held;
    (void)sigprocmask(SIG_SETMASK, &mask, &held);
    const int result = nanosleep(&wait, nullptr);
    const int error = errno;
    (void)sigprocmask(SIG_SETMASK, &held, nullptr);
    return waitEnded(result, error);
}

// Waits for the time given with SIGINT and SIGQUIT let through by mask,
// in the first way that works: true when it ran out, false when an answer
// ended it. When no wait for a time works, it waits for an answer alone:
// no heartbeat comes but after an answer, and nothing spins. sigsuspend
// fails only under a filter that refuses it as well, which leaves no wait
// at all.
bool sleepLettingAnswersThrough(long long nanoseconds, const sigset_t &mask)
{
    const timespec wait = toTimespec(nanoseconds);
    std::optional<bool> ranOut = selectWithMask(wait, mask);
    if (!ranOut)
        ranOut = sleepWithMask(wait, mask);
    if (!ranOut) {
        (void)sigsuspend(&mask);
        ranOut = false;
    }
    return *ranOut;
}

// The same wait without a timer, to the same deadline on the same clock.
// The two signals stay blocked and are taken here, and answered one a
// pause as the handler answers them: true when the wait ran out, false
// when it answered one. A stop ends this wait at SIGCONT; the wait then
// goes on to the deadline, which has passed if the second ran out
// meanwhile. When the clock cannot be read, or sigtimedwait fails, it lets
// the signals through to the handler instead, for a plain second or for
// the time left, in a wait that a stop does not cut short: the heartbeat
// never comes early, and at worst late by the length of the stop.
bool pauseWithoutTimer(std::optional<long long> deadline, const sigset_t &mask)
{
    const sigset_t answered = answeredSignals();
    for (;;) {
        const std::optional<long long> now = monotonicNow();
        if (!deadline || !now)
            return sleepLettingAnswersThrough(nanosecondsPerSecond, mask);
        const long long left = *deadline - *now;
        if (left <= 0)
            return true;
        const timespec wait = toTimespec(left);
        const int sig = sigtimedwait(&answered, nullptr, &wait);
        if (sig > 0) {
            handlerSign(sig);
            return false;
        }
        if (errno != EAGAIN && errno != EINTR)
            return sleepLettingAnswersThrough(left, mask);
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
        ranOut = pauseWithoutTimer(deadline, mask);
    return *ranOut ? deadline : std::nullopt;
}

} // namespace

int main()
{
    const sigset_t answered = answeredSignals();

    // The handler stays installed. SA_RESTART, as signal() sets it, lets a
    // call that a handler interrupts go on instead of failing with EINTR;
    // the pause's waits end all the same, since none of them is restarted.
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

    // A timer slack its parent set would stretch every wait but the timer's
    // by as much; 1 ns is the least there is (0 would restore the parent's).
    // It cannot fail but under a filter, which then leaves the slack as it
    // is.
    (void)prctl(PR_SET_TIMERSLACK, 1UL);

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    std::optional<long long> due;
    for (;;) {
        writeLine(heartbeat);
        due = pauseOneSecond(timer, pauseMask, due);
    }
}
