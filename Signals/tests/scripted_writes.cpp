// A library that the tests preload into signals to script its writes to
// standard output, for the timings a real output cannot give: room that
// comes back between two writes, or a signal that cuts a write. The
// environment variable SCRIPTED_WRITES holds the script, steps apart by
// spaces, each for one write of the program to standard output, counted
// from 1:
//
//   N=K          write N writes at most K bytes
//   N=ENOSPC     write N writes nothing and fails with ENOSPC
//   N=K+SIGINT   write N writes at most K bytes, then raises SIGINT (or
//                SIGQUIT or SIGTERM), which takes its action at once
//                unless the program holds the signal blocked
//
// Every other write goes through as it is. Each step applied appends its
// number and a line end to the file "scripted-writes" in the working
// directory, which tells a test that the script did what it meant.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the write to standard output numbered call, counted from 1, does.
struct Step {
    long call = 0;
    // The most it writes; negative when it fails with ENOSPC.
    long bytes = 0;
    // 0 when no signal follows the write.
    int sig = 0;
};

// The steps of the script in the order given: the first stepCount of them.
std::array<Step, 16> steps;
std::size_t stepCount = 0;

// The writes to standard output so far. A write that a raised signal's
// handler makes inside another is counted after it.
std::atomic<long> writes{0};

// The write system call itself, which this library's write stands in front
// of for the program.
ssize_t writeThrough(int fd, const void *data, std::size_t size)
{
    return syscall(SYS_write, fd, data, size);
}

[[noreturn]] void refuseScript(const char *script)
{
    constexpr std::string_view message = "scripted_writes: cannot read SCRIPTED_WRITES: ";
    (void)writeThrough(STDERR_FILENO, message.data(), message.size());
    (void)writeThrough(STDERR_FILENO, script, std::strlen(script));
    (void)writeThrough(STDERR_FILENO, "\n", 1);
    _exit(125);
}

// Reads the signal that may follow a step's byte count, from text on.
bool readSignal(const char *&text, Step &step)
{
    for (const auto &[name, sig] :
         {std::pair{"+SIGINT", SIGINT}, std::pair{"+SIGQUIT", SIGQUIT}, std::pair{"+SIGTERM", SIGTERM}}) {
        const std::size_t length = std::strlen(name);
        if (std::strncmp(text, name, length) == 0) {
            text += length;
            step.sig = sig;
            return true;
        }
    }
    return *text == ' ' || *text == '\0';
}

// Reads one step, "N=" and what the write does, from text on.
bool readStep(const char *&text, Step &step)
{
    char *end = nullptr;
    step.call = std::strtol(text, &end, 10);
    if (end == text || *end != '=' || step.call <= 0)
        return false;
    text = end + 1;
    constexpr std::string_view full = "ENOSPC";
    if (std::strncmp(text, full.data(), full.size()) == 0) {
        text += full.size();
        step.bytes = -1;
        return *text == ' ' || *text == '\0';
    }
    step.bytes = std::strtol(text, &end, 10);
    if (end == text || step.bytes < 0)
        return false;
    text = end;
    return readSignal(text, step);
}

[[gnu::constructor]] void readScript()
{
    const char *script = std::getenv("SCRIPTED_WRITES");
    if (script == nullptr)
        return;
    for (const char *text = script; *text != '\0';) {
        if (*text == ' ') {
            ++text;
            continue;
        }
        if (stepCount == steps.size() || !readStep(text, steps[stepCount]))
            refuseScript(script);
        ++stepCount;
    }
}

const Step *stepFor(long call)
{
    for (std::size_t i = 0; i < stepCount; ++i)
        if (steps[i].call == call)
            return &steps[i];
    return nullptr;
}

// Appends the call's number to the file of steps applied. A number that
// does not get written shows as a step not applied.
void recordApplied(long call)
{
    const int applied = open("scripted-writes", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (applied < 0)
        return;
    std::array<char, 24> digits{};
    std::size_t start = digits.size() - 1;
    digits[start] = '\n';
    for (long left = call; left > 0; left /= 10)
        digits[--start] = static_cast<char>('0' + left % 10);
    (void)writeThrough(applied, digits.data() + start, digits.size() - start);
    (void)close(applied);
}

} // namespace

// The C library's declaration names the parameters with names reserved
// for it.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void *data, std::size_t size)
{
    if (fd != STDOUT_FILENO)
        return writeThrough(fd, data, size);
    const Step *step = stepFor(writes.fetch_add(1) + 1);
    if (step == nullptr)
        return writeThrough(fd, data, size);
    recordApplied(step->call);
    if (step->bytes < 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = writeThrough(fd, data, std::min(size, static_cast<std::size_t>(step->bytes)));
    const int error = errno;
    if (step->sig != 0)
        (void)raise(step->sig);
    errno = error;
    return written;
}
