// The signals program as the tests run it: started as a parent may leave
// it, read line by line, and sent real signals by its PID.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "filters.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline const std::string heartbeat = "Я работаю";
inline const std::string interruptAnswer = "Не мешай мне работать";
inline const std::string quitAnswer = "Тебе не прервать меня";

// A pipe, a pseudo-terminal that is the program's controlling terminal, in
// the line discipline's cooked mode or in raw mode; or the file "out" in
// its directory, appended to as a shell's >> does.
enum class Output { pipe, terminal, rawTerminal, file };

// What else a parent may leave the program: SIGINT, SIGQUIT and SIGTERM
// ignored, as a non-interactive shell leaves a background job the first
// two; an output whose open file is non-blocking, as a terminal's is after
// some program set O_NONBLOCK on its standard input; a monotonic clock
// past 2^31 seconds, in a time namespace of its own; a timer slack of its
// own, as a service manager may set; standard input closed, or /dev/null,
// which poll reports ready at once; an output pipe that is full already,
// of bytes "x", and non-blocking; seccomp filters that refuse
// sigprocmask, poll or pselect; a clock that cannot be read, through a
// library preloaded in front of the C library; or a library preloaded in
// front of the C library that scripts its writes to standard output, as
// the test sets them in SCRIPTED_WRITES (see scripted_writes.cpp). A
// parent may leave more than one.
enum class Leaves : unsigned {
    nothingElse = 0,
    ignoredSignals = 1,
    nonBlockingOutput = 2,
    farClock = 4,
    timerSlack = 8,
    closedInput = 16,
    readyInput = 32,
    sigprocmaskRefused = 64,
    pselectRefused = 128,
    clockRefused = 256,
    scriptedWrites = 512,
    fullOutput = 1024,
    pollRefused = 2048,
};

constexpr Leaves operator|(Leaves one, Leaves other)
{
    return static_cast<Leaves>(static_cast<unsigned>(one) | static_cast<unsigned>(other));
}

constexpr bool has(Leaves leaves, Leaves one)
{
    return (static_cast<unsigned>(leaves) & static_cast<unsigned>(one)) != 0;
}

// Puts the programs it starts from now on in a time namespace whose
// monotonic clock is 3 * 2^30 seconds ahead, past what a 32-bit time_t
// holds.
bool moveClockFar();

// The timer slack a parent leaves: every wait for a time may end this much
// later than asked.
inline constexpr std::chrono::nanoseconds inheritedSlack = 300ms;

// Whether setUp succeeds in a child process, which then ends. Tests that
// need it skip where it does not: qemu-user, for one, refuses seccomp
// filters.
bool succeedsInAChild(bool (*setUp)());

// A directory of its own for one program's files, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory() { fs::remove_all(path); }

    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    fs::path path;
};

// The program, started with its output on a pipe, a pseudo-terminal or a
// file, its standard error on a pipe of its own, with the given signals
// blocked as a parent may leave them, and killed by its PID at the end,
// when what it wrote on standard error and nobody read goes on to the
// test's.
class Program {
public:
    explicit Program(Output output, const fs::path &dir = fs::temp_directory_path(),
                     std::initializer_list<int> blocked = {}, Leaves leaves = Leaves::nothingElse);

    Program(Output output, Leaves leaves) : Program(output, fs::temp_directory_path(), {}, leaves) {}

    ~Program();

    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    void send(int sig) const { ASSERT_EQ(kill(pid, sig), 0); }

    // Types bytes on the terminal, as a person at its keyboard would.
    void type(const std::string &keys) const;

    // The next whole line, without its line end, if it comes in time.
    std::optional<std::string> line(Clock::duration timeout = 2s);

    // All that is left to read of its output, once it has ended.
    std::string rest();

    // All that it wrote on standard error, once it has ended.
    std::string errors() const;

    // Closes the reading end of the program's output.
    void closeOutput();

    // The processor time it has used so far.
    std::chrono::milliseconds cpuTime() const;

    // How many times it has been given a processor so far, the third field
    // of its schedstat: a process that waits is given one at each wake-up,
    // and one that spins at each turn it gets.
    long wakeUps() const;

    // Whether its terminal's open file is still non-blocking, as the shell
    // that shares it sees it.
    bool outputNonBlocking() const;

    // Lowers its limit of open descriptors while it runs, to none at all.
    void limitDescriptorsToNone() const;

    bool running();

    // The wait status once the program has ended, if it ends in time.
    std::optional<int> ended(Clock::duration timeout = 2s);

private:
    fs::path proc(const std::string &entry) const { return fs::path("/proc") / std::to_string(pid) / entry; }

    [[noreturn]] static void exec(Output output, int child, int childErrors, const fs::path &dir,
                                  const sigset_t &blocked, Leaves leaves);

    pid_t pid = -1;
    int out = -1;
    int errorsOut = -1;
    int shared = -1;
    std::string pending;
    std::optional<int> status;
};

// The next line that is not a heartbeat, if one comes in time.
std::optional<std::string> nextAnswer(Program &program, Clock::duration timeout = 2s);

// The lines that come until the deadline, counted by kind; any line that
// is none of the three is kept whole for the failure message.
struct Lines {
    int heartbeats = 0;
    int interrupts = 0;
    int quits = 0;
    std::vector<std::string> broken;

    int answers(int sig) const { return sig == SIGINT ? interrupts : quits; }
};

// Reading stops early when no line comes for the given time.
Lines linesUntil(Program &program, Clock::time_point deadline,
                 Clock::duration quiet = Clock::duration::max());

// The lines that come within the given time after a burst are all whole,
// more than so many of them answer SIGINT, some answer SIGQUIT, and the
// program still runs.
void expectWholeAnswers(Program &program, Clock::duration within, int interrupts);

// Floods the program with one signal while nobody reads its output, so
// that its writes stall, then sends the other once: it then uses hardly
// any processor time, waiting for room rather than spinning.
void expectFloodedWithoutSpinning(Program &program, int flood, int once);

// The same flood, after which it reads everything out: every line is
// whole, the flood is answered many times and the other signal exactly
// once.
void expectFloodThenOneAnswered(Program &program, int flood, int once);

// The next beats lines are heartbeats that come a second apart.
void expectBeatsASecondApart(Program &program, int beats);

struct Answer {
    int sig;
    const std::string &line;
};

inline const Answer bothAnswers[] = {{SIGINT, interruptAnswer}, {SIGQUIT, quitAnswer}};

// A signal sent into the pause is answered with its own line, and the rest
// of the second is dropped: the next beat follows at once.
void expectAnsweredAtOnce(Program &program, const Answer &answer);
