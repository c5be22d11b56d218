// The pause between heartbeats: the schedule that keeps them a second
// apart, and the one wait that lets the answered signals through.
#pragma once

#include <csignal>
#include <optional>

// Takes the least timer slack there is for the pauses.
void preparePause();

// Waits until the heartbeat after the one just written is due, with the
// signal mask set to mask; lastDue is when the one just written was due.
// Returns when the heartbeat it waited for was due, or nothing when an
// answer ended the wait: the next heartbeat then follows at once, due at
// no set time. Due times are on the monotonic clock, in nanoseconds.
std::optional<long long> pauseOneSecond(const sigset_t &mask, std::optional<long long> lastDue);
