#include "pause.h"

#include <cerrno>
#include <ctime>

#include <sys/prctl.h>
#include <sys/select.h>

#include "output.h"

namespace {

constexpr long long nanosecondsPerSecond = 1'000'000'000;

// A heartbeat written this long after it was due, as after a stop or a
// write that a stalled terminal held back, starts the schedule anew.
constexpr long long lateness = nanosecondsPerSecond / 10;

// The monotonic clock in nanoseconds.
long long monotonicNow()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        endWithError("clock_gettime");
    return now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
}

// When the heartbeat after the one written at now is due. Normally a
// second after that one was due, so that the delays of waking do not add
// up; a second after now when that one came late, or when it was due at
// no set time, after an answer. Either way more than 0.9 s is left.
long long nextDue(std::optional<long long> due, long long now)
{
    if (!due || now - *due >= lateness)
        due = now;
    return *due + nanosecondsPerSecond;
}

// Waits for the time given with mask set for the wait alone, atomically: a
// signal that came before, as while the heartbeat was written, is answered
// as the wait starts, and an answer ends it with EINTR. After a stop the
// kernel goes on with what was left of it. The kernel lets it end up to
// 0.1% of its length late (0.5% niced), the same each beat. False when an
// answer ended it.
bool ranOut(long long wait, const sigset_t &mask)
{
    const timespec time{.tv_sec = static_cast<time_t>(wait / nanosecondsPerSecond),
                        .tv_nsec = static_cast<long>(wait % nanosecondsPerSecond)};
    if (pselect(0, nullptr, nullptr, nullptr, &time, &mask) == 0)
        return true;
    if (errno != EINTR)
        endWithError("pselect");
    return false;
}

} // namespace

void preparePause()
{
    // A timer slack its parent set would stretch every pause by as much;
    // 1 ns is the least there is (0 would restore the parent's). It cannot
    // fail but under a filter, which then leaves the slack as it is.
    (void)prctl(PR_SET_TIMERSLACK, 1UL);
}

std::optional<long long> pauseOneSecond(const sigset_t &mask, std::optional<long long> lastDue)
{
    const long long now = monotonicNow();
    const long long due = nextDue(lastDue, now);
    return ranOut(due - now, mask) ? std::optional(due) : std::nullopt;
}
