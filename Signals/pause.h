// The pause between heartbeats: the schedule that keeps them a second
// apart, and the waits that let the answered signals through.
#pragma once

#include <csignal>
#include <optional>

// What the pause must know of the signals the program answers.
struct Answering {
    // The answered signals, which stay blocked but in the pause.
    sigset_t signals;
    // The mask to pause with: the one the parent left, without them.
    sigset_t pauseMask;
    // The handler that answers one of them. The pause calls it itself for
    // a signal that it took with sigtimedwait rather than let through.
    void (*answer)(int sig);
};

// Makes the timer that the pauses wait on, and takes the least timer slack
// for the waits without it. Returns the timer, or -1 when none can be
// made: the pauses then go on without one.
int preparePause();

// Waits until the heartbeat after the one just written is due, or until
// an answer ends the wait; lastDue is when the one just written was due.
// Returns when the next one was due, or nothing when none was: after an
// answer, which the next heartbeat then follows at once, or when the clock
// cannot be read.
std::optional<long long> pauseOneSecond(int timer, const Answering &answering,
                                        std::optional<long long> lastDue);
