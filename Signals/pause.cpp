// The normal pause is the timer, armed for the next heartbeat's due time,
// and one ppoll on it that lets the answered signals through. The waits
// after it are for when a call fails, each tried in turn (see pauseUntil):
// sigtimedwait, pselect, nanosleep and sigsuspend.
#include "pause.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/timerfd.h>

namespace {

constexpr long long nanosecondsPerSecond = 1000000000;

constexpr timespec toTimespec(long long nanoseconds)
{
    return {.tv_sec = static_cast<time_t>(nanoseconds / nanosecondsPerSecond),
            .tv_nsec = static_cast<long>(nanoseconds % nanosecondsPerSecond)};
}

// How long a pause is when the clock cannot be read, so that there is no
// due time to wait for.
constexpr timespec plainSecond = toTimespec(nanosecondsPerSecond);

// How one wait ended.
enum class WaitEnd {
    ranOut,   // its time ran out: the heartbeat is due
    answered, // a signal was answered: the next heartbeat follows at once
    failed,   // its call failed: the next way to wait is tried
};

// How a wait that let the answered signals through ended, from its call's
// result and errno: an answer cuts it short with EINTR.
WaitEnd waitEnded(int result, int error)
{
    if (result >= 0)
        return WaitEnd::ranOut;
    if (error == EINTR)
        return WaitEnd::answered;
    return WaitEnd::failed;
}

// The monotonic clock in nanoseconds, or nothing when it cannot be read.
std::optional<long long> monotonicNow()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return std::nullopt;
    return now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
}

// The time left until due, none once it has passed; a plain second when
// the clock cannot be read.
timespec timeLeftUntil(long long due)
{
    const std::optional<long long> now = monotonicNow();
    return now ? toTimespec(std::max(due - *now, 0LL)) : plainSecond;
}

// Sets the timer to run out at the time given, on the monotonic clock with
// TFD_TIMER_ABSTIME and from now without. Setting it clears an expiry that
// was not read, so the timer is never read: the poll sees only the expiry
// set here.
bool setTimer(int timer, int flags, const timespec &when)
{
    const itimerspec once{.it_interval = {}, .it_value = when};
    return timerfd_settime(timer, flags, &once, nullptr) == 0;
}

// Waits for the timer with the answered signals let through by mask,
// atomically, so that one that came before is answered at once. The poll
// has no time of its own: after a stop it goes on to the expiry, which has
// passed if the second ran out meanwhile. It fails under a limit of no
// descriptors at all.
WaitEnd awaitTimer(int timer, const sigset_t &mask)
{
    pollfd expiry{timer, POLLIN, 0};
    const int result = ppoll(&expiry, 1, nullptr, &mask);
    return waitEnded(result, errno);
}

// Sets the timer and waits for it; failed when there is no timer.
WaitEnd waitForTimer(int timer, int flags, const timespec &when, const sigset_t &mask)
{
    if (timer < 0 || !setTimer(timer, flags, when))
        return WaitEnd::failed;
    return awaitTimer(timer, mask);
}

// Waits until due with the answered signals left blocked, and takes one
// that comes: the pause then calls the handler itself to answer it. A stop
// ends sigtimedwait at SIGCONT; the wait then goes on to the due time,
// which has passed if the second ran out meanwhile. Failed when
// sigtimedwait fails, or when the clock it needs for the time left cannot
// be read.
WaitEnd takeAnswerUntil(long long due, const Answering &answering)
{
    for (;;) {
        const std::optional<long long> now = monotonicNow();
        if (!now)
            return WaitEnd::failed;
        if (*now >= due)
            return WaitEnd::ranOut;
        const timespec left = toTimespec(due - *now);
        const int sig = sigtimedwait(&answering.signals, nullptr, &left);
        if (sig > 0) {
            answering.answer(sig); // taken, not delivered: no handler ran
            return WaitEnd::answered;
        }
        if (errno != EAGAIN && errno != EINTR)
            return WaitEnd::failed;
    }
}

// Waits for the time given with the answered signals let through by mask,
// atomically. A stop does not end the wait: after SIGCONT it goes on for
// as long as was left when the stop came. pselect of no descriptor rather
// than ppoll, whose checked form in glibc 2.36 passes the timeout on as
// one of a 32-bit time_t on 32-bit targets.
WaitEnd selectWithMask(const timespec &wait, const sigset_t &mask)
{
    const int result = pselect(0, nullptr, nullptr, nullptr, &wait, &mask);
    return waitEnded(result, errno);
}

// Whether one of the answered signals is pending: blocked, it waits to be
// delivered as soon as the mask lets it through. False when that cannot
// be told.
bool answerPending(const sigset_t &answered)
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&answered, sig) == 1 && sigismember(&pending, sig) == 1)
            return true;
    return false;
}

// Sleeps with the mask set around the sleep, since nanosleep takes none. A
// signal that came before is answered as the mask is set, and that answer
// ends the pause at once, without the sleep; one that comes in the few
// instructions between the two calls is answered there too, but the sleep
// then runs its whole time. A stop neither ends nor lengthens it.
WaitEnd sleepWithMask(const timespec &wait, const Answering &answering)
{
    const bool pending = answerPending(answering.signals);
    sigset_t held;
    (void)sigprocmask(SIG_SETMASK, &answering.pauseMask, &held);
    const int result = pending ? -1 : nanosleep(&wait, nullptr);
    const int error = pending ? EINTR : errno;
    (void)sigprocmask(SIG_SETMASK, &held, nullptr);
    return waitEnded(result, error);
}

// Waits for an answer alone, for when no wait for a time works: no
// heartbeat comes but after an answer. sigsuspend returns only when a
// handler ran, or when a filter refuses it as well; no wait is left then,
// and the next heartbeat follows at once.
WaitEnd suspendWithMask(const sigset_t &mask)
{
    (void)sigsuspend(&mask);
    return WaitEnd::answered;
}

// Waits until due, or for a plain second when the clock cannot be read, in
// the first of these ways whose call does not fail:
//  1. the timer, with the answered signals let through;
//  2. sigtimedwait until due, which needs the clock, with them blocked;
//  3. pselect for the time left, with them let through;
//  4. nanosleep for the time left, with them unblocked around it;
//  5. sigsuspend, which waits for an answer alone.
// Past the timer a stop does not cut the wait short: the heartbeat never
// comes early, and at worst late by the length of the stop.
WaitEnd pauseUntil(int timer, std::optional<long long> due, const Answering &answering)
{
    const sigset_t &mask = answering.pauseMask;
    WaitEnd end = due ? waitForTimer(timer, TFD_TIMER_ABSTIME, toTimespec(*due), mask)
                      : waitForTimer(timer, 0, plainSecond, mask);
    if (end == WaitEnd::failed && due)
        end = takeAnswerUntil(*due, answering);
    if (end != WaitEnd::failed)
        return end;
    const timespec left = due ? timeLeftUntil(*due) : plainSecond;
    end = selectWithMask(left, mask);
    if (end == WaitEnd::failed)
        end = sleepWithMask(left, answering);
    if (end == WaitEnd::failed)
        end = suspendWithMask(mask);
    return end;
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

} // namespace

int preparePause()
{
    // A timer slack its parent set would stretch every wait but the timer's
    // by as much; 1 ns is the least there is (0 would restore the parent's).
    // It cannot fail but under a filter, which then leaves the slack as it
    // is.
    (void)prctl(PR_SET_TIMERSLACK, 1UL);
    return timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
}

std::optional<long long> pauseOneSecond(int timer, const Answering &answering,
                                        std::optional<long long> lastDue)
{
    const std::optional<long long> due = nextDue(lastDue);
    return pauseUntil(timer, due, answering) == WaitEnd::ranOut ? due : std::nullopt;
}
