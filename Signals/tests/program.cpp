#include "program.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Has the programs it starts from now on load the library in front of the
// C library, after any preloaded before. A sanitizer's runtime refuses to
// run behind it unless told not to check.
bool preload(const char *library)
{
    const char *sanitizer = getenv("ASAN_OPTIONS");
    const std::string options = (sanitizer ? std::string(sanitizer) + ":" : "") + "verify_asan_link_order=0";
    const char *before = getenv("LD_PRELOAD");
    const std::string libraries = (before ? std::string(before) + ":" : "") + library;
    return setenv("LD_PRELOAD", libraries.c_str(), 1) == 0 && setenv("ASAN_OPTIONS", options.c_str(), 1) == 0;
}

// What is left to read from the descriptor, to its end.
std::string readToEnd(int fd)
{
    std::string text;
    char buf[1024];
    ssize_t n = 0;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

// Makes the pipe's writing end non-blocking, and fills the pipe with "x".
void fill(int pipe)
{
    EXPECT_EQ(fcntl(pipe, F_SETFL, O_NONBLOCK), 0);
    const std::string bytes(4096, 'x');
    ssize_t n = 0;
    while ((n = write(pipe, bytes.data(), bytes.size())) > 0) {
    }
    EXPECT_EQ(errno, EAGAIN);
}

} // namespace

bool moveClockFar()
{
    constexpr std::string_view offset = "monotonic 3221225472 0";
    if (unshare(CLONE_NEWTIME) != 0)
        return false;
    const int offsets = open("/proc/self/timens_offsets", O_WRONLY | O_CLOEXEC);
    const bool written = offsets >= 0 && write(offsets, offset.data(), offset.size()) == std::ssize(offset);
    return close(offsets) == 0 && written;
}

bool succeedsInAChild(bool (*setUp)())
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(setUp() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ScratchDirectory::ScratchDirectory()
{
    std::string name = fs::temp_directory_path() / "signals-scratch.XXXXXX";
    EXPECT_NE(mkdtemp(name.data()), nullptr);
    path = name;
}

Program::Program(Output output, const fs::path &dir, std::initializer_list<int> blocked, Leaves leaves)
{
    int child = -1;
    if (output == Output::pipe) {
        // Close-on-exec: the program must not hold its own reader.
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        out = ends[0];
        child = ends[1];
        if (has(leaves, Leaves::fullOutput))
            fill(child);
    } else if (output == Output::file) {
        child = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        EXPECT_GE(child, 0);
    } else {
        EXPECT_EQ(openpty(&out, &child, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(fcntl(out, F_SETFD, FD_CLOEXEC), 0);
        // Keystrokes are not echoed, so that output lines compare whole.
        termios mode{};
        EXPECT_EQ(tcgetattr(out, &mode), 0);
        mode.c_lflag &= ~tcflag_t{ECHO};
        if (output == Output::rawTerminal)
            cfmakeraw(&mode);
        EXPECT_EQ(tcsetattr(out, TCSANOW, &mode), 0);
    }
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : blocked)
        sigaddset(&mask, sig);
    // A timer slack comes down from a parent at fork: it is the child's
    // slack and the default it returns to.
    const int slack = prctl(PR_GET_TIMERSLACK);
    if (has(leaves, Leaves::timerSlack)) {
        EXPECT_EQ(prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(inheritedSlack.count())), 0);
    }
    int errorEnds[2];
    EXPECT_EQ(pipe2(errorEnds, O_CLOEXEC), 0);
    errorsOut = errorEnds[0];
    pid = fork();
    if (pid != 0 && has(leaves, Leaves::timerSlack)) {
        EXPECT_EQ(prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack)), 0);
    }
    if (pid == 0)
        exec(output, child, errorEnds[1], dir, mask, leaves);
    close(errorEnds[1]);
    // A shell keeps its own descriptor of its terminal, of the same open
    // file as the program's.
    if (output == Output::terminal || output == Output::rawTerminal)
        shared = child;
    else
        close(child);
}

Program::~Program()
{
    if (pid > 0 && !status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const std::string unread = errors();
    [[maybe_unused]] const ssize_t shown = write(STDERR_FILENO, unread.data(), unread.size());
    close(errorsOut);
    if (out >= 0)
        close(out);
    if (shared >= 0)
        close(shared);
}

void Program::type(const std::string &keys) const
{
    ASSERT_EQ(write(out, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

std::optional<std::string> Program::line(Clock::duration timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string text = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            return text;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{out, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1)
            return std::nullopt;
        char buf[1024];
        ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        pending.append(buf, static_cast<std::size_t>(n));
    }
}

std::string Program::rest()
{
    return std::exchange(pending, {}) + readToEnd(out);
}

std::string Program::errors() const
{
    std::string text = readToEnd(errorsOut);
    // The loader of the machine's own shell and emulator that run an
    // emulated program says, a line each, that a library preloaded for the
    // program is not for them: those lines are not the program's.
    constexpr std::string_view loaderLine = "ERROR: ld.so: object '";
    while (SIGNALS_EMULATED && text.starts_with(loaderLine))
        text.erase(0, std::min(text.find('\n'), text.size() - 1) + 1);
    return text;
}

void Program::closeOutput()
{
    ASSERT_EQ(close(out), 0);
    out = -1;
}

std::chrono::milliseconds Program::cpuTime() const
{
    std::ifstream file(proc("stat"));
    std::string stat;
    std::getline(file, stat);
    // The fields as proc(5) numbers them. The 2nd, the command name in
    // parentheses, may hold spaces: reading starts after it, at the 3rd,
    // the state. The 14th and 15th, utime and stime, are the times spent
    // in user and in system mode, in clock ticks.
    constexpr int state = 3;
    constexpr int utime = 14;
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string skipped;
    for (int field = state; field < utime; ++field)
        fields >> skipped;
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

long Program::wakeUps() const
{
    std::ifstream file(proc("schedstat"));
    long long running = 0;
    long long waiting = 0;
    long turns = -1;
    file >> running >> waiting >> turns;
    return turns;
}

bool Program::outputNonBlocking() const
{
    const int flags = fcntl(shared, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

void Program::limitDescriptorsToNone() const
{
    const rlimit none{0, 0};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &none, nullptr), 0);
}

bool Program::running()
{
    int result = 0;
    if (!status && waitpid(pid, &result, WNOHANG) == pid)
        status = result;
    return !status;
}

std::optional<int> Program::ended(Clock::duration timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (running() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return status;
}

void Program::exec(Output output, int child, int childErrors, const fs::path &dir, const sigset_t &blocked,
                   Leaves leaves)
{
    const bool terminal = output == Output::terminal || output == Output::rawTerminal;
    if (terminal && (setsid() < 0 || ioctl(child, TIOCSCTTY, 0) != 0))
        _exit(126);
    // A group of its own whose parent is in the session, as a shell's
    // job: the terminal stop signals are then not discarded.
    if (!terminal && setpgid(0, 0) != 0)
        _exit(126);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    if (has(leaves, Leaves::ignoredSignals))
        for (int sig : {SIGINT, SIGQUIT, SIGTERM})
            if (signal(sig, SIG_IGN) == SIG_ERR)
                _exit(126);
    dup2(child, STDOUT_FILENO);
    dup2(childErrors, STDERR_FILENO);
    if (terminal)
        dup2(child, STDIN_FILENO);
    // Its result does not matter: it may have been closed already.
    if (has(leaves, Leaves::closedInput))
        (void)close(STDIN_FILENO);
    if (has(leaves, Leaves::readyInput) &&
        dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO) != STDIN_FILENO)
        _exit(126);
    if (has(leaves, Leaves::nonBlockingOutput) &&
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK) != 0)
        _exit(126);
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    if (has(leaves, Leaves::farClock) && !moveClockFar())
        _exit(126);
    if (has(leaves, Leaves::clockRefused) && !preload(REFUSED_CLOCK_LIBRARY))
        _exit(126);
    if (has(leaves, Leaves::scriptedWrites) && !preload(SCRIPTED_WRITES_LIBRARY))
        _exit(126);
    if (has(leaves, Leaves::sigprocmaskRefused) && !refuseCalls(Refusal::sigprocmask))
        _exit(126);
    if (has(leaves, Leaves::pollRefused) && !refuseCalls(Refusal::poll))
        _exit(126);
    if (has(leaves, Leaves::pselectRefused) && !refuseCalls(Refusal::pselect))
        _exit(126);
    execl(SIGNALS_BINARY, "signals", static_cast<char *>(nullptr));
    _exit(127);
}

std::optional<std::string> nextAnswer(Program &program, Clock::duration timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::optional<std::string> line;
    do
        line = program.line(deadline - Clock::now());
    while (line == heartbeat);
    return line;
}

Lines linesUntil(Program &program, Clock::time_point deadline, Clock::duration quiet)
{
    Lines lines;
    while (std::optional<std::string> line = program.line(std::min(deadline - Clock::now(), quiet))) {
        if (line == heartbeat)
            ++lines.heartbeats;
        else if (line == interruptAnswer)
            ++lines.interrupts;
        else if (line == quitAnswer)
            ++lines.quits;
        else
            lines.broken.push_back(*line);
    }
    return lines;
}

void expectWholeAnswers(Program &program, Clock::duration within, int interrupts)
{
    const Lines lines = linesUntil(program, Clock::now() + within);
    EXPECT_EQ(lines.broken, std::vector<std::string>{});
    EXPECT_GT(lines.interrupts, interrupts);
    EXPECT_GT(lines.quits, 0);
    EXPECT_TRUE(program.running());
}

void expectFloodedWithoutSpinning(Program &program, int flood, int once)
{
    for (int i = 0; i < 1500; ++i) {
        program.send(flood);
        std::this_thread::sleep_for(100us);
    }
    program.send(once);
    // A tenth of a second between tries at most, when it cannot wait for
    // room itself.
    const std::chrono::milliseconds used = program.cpuTime();
    const long woken = program.wakeUps();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(program.cpuTime() - used, 100ms);
    EXPECT_LT(program.wakeUps() - woken, 30);
}

void expectFloodThenOneAnswered(Program &program, int flood, int once)
{
    expectFloodedWithoutSpinning(program, flood, once);
    // Once its backlog is out the program is in its pause.
    const Lines lines = linesUntil(program, Clock::now() + 3s, 500ms);
    EXPECT_EQ(lines.broken, std::vector<std::string>{});
    EXPECT_GT(lines.answers(flood), 100);
    EXPECT_EQ(lines.answers(once), 1);
    EXPECT_TRUE(program.running());
}

void expectBeatsASecondApart(Program &program, int beats)
{
    const Clock::time_point first = Clock::now();
    for (int i = 0; i < beats; ++i)
        ASSERT_EQ(program.line(), heartbeat);
    const auto elapsed = Clock::now() - first;
    EXPECT_GT(elapsed, beats * 900ms);
    EXPECT_LT(elapsed, beats * 1200ms);
}

void expectAnsweredAtOnce(Program &program, const Answer &answer)
{
    std::this_thread::sleep_for(200ms); // into the pause
    program.send(answer.sig);
    EXPECT_EQ(program.line(300ms), answer.line) << answer.sig;
    EXPECT_EQ(program.line(300ms), heartbeat) << answer.sig;
}
