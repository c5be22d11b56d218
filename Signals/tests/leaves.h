// What a parent may leave the signals program besides its output.
#pragma once

// What else a parent may leave the program: SIGINT, SIGQUIT and SIGTERM
// ignored, as a non-interactive shell leaves a background job the first
// two; an output whose open file is non-blocking, as a terminal's is after
// some program set O_NONBLOCK on its standard input; no descriptor free for
// the timer, found out by ptrace or refused by a seccomp filter; a
// monotonic clock past 2^31 seconds, in a time namespace of its own; a
// seccomp filter that refuses the waits for a time, one kind after
// another; a clock that cannot be read, through a library preloaded in
// front of the C library; a timer slack of its own, as a service manager
// may set; a filter that refuses poll, which the wait for room uses; a
// filter that refuses sigprocmask, so that the program can neither block
// the signals it answers nor read the mask it was left; a library
// preloaded in front of the C library that scripts its writes to standard
// output, as the test sets them in SCRIPTED_WRITES (see
// scripted_writes.cpp); or standard input closed. A parent may leave more
// than one.
enum class Leaves : unsigned {
    nothingElse = 0,
    ignoredSignals = 1,
    nonBlockingOutput = 2,
    noFreeDescriptor = 4,
    timerRefused = 8,
    farClock = 16,
    sigtimedwaitRefused = 32,
    ppollRefused = 64,
    pselectRefused = 128,
    sleepRefused = 256,
    failingClock = 512,
    timerSlack = 1024,
    pollRefused = 2048,
    sigprocmaskRefused = 4096,
    scriptedWrites = 8192,
    closedInput = 16384,
};

constexpr Leaves operator|(Leaves one, Leaves other)
{
    return static_cast<Leaves>(static_cast<unsigned>(one) | static_cast<unsigned>(other));
}

constexpr bool has(Leaves leaves, Leaves one)
{
    return (static_cast<unsigned>(leaves) & static_cast<unsigned>(one)) != 0;
}
