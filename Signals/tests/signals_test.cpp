// Runs the built signals program and sends it real signals.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string heartbeat = "Я работаю";
const std::string interruptAnswer = "Не мешай мне работать";
const std::string quitAnswer = "Тебе не прервать меня";

// A pipe, or a pseudo-terminal that is the program's controlling terminal,
// in the line discipline's cooked mode or in raw mode.
enum class Output { pipe, terminal, rawTerminal };

// The program, started with its output on a pipe or on a pseudo-terminal,
// with the given signals blocked as a parent may leave them, and killed by
// its PID at the end.
class Program {
public:
    explicit Program(Output output, const fs::path &dir = fs::temp_directory_path(),
                     std::initializer_list<int> blocked = {})
    {
        int child = -1;
        if (output == Output::pipe) {
            // Close-on-exec: the program must not hold its own reader.
            int ends[2];
            EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
            out = ends[0];
            child = ends[1];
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
        pid = fork();
        if (pid == 0)
            exec(output, child, dir, mask);
        close(child);
    }

    ~Program()
    {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
    }

    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    void send(int sig) const { ASSERT_EQ(kill(pid, sig), 0); }

    // Types bytes on the terminal, as a person at its keyboard would.
    void type(const std::string &keys) const
    {
        ASSERT_EQ(write(out, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // The next whole line, without its line end, if it comes in time.
    std::optional<std::string> line(Clock::duration timeout = 2s)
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

    // Closes the reading end of the program's output.
    void closeOutput()
    {
        ASSERT_EQ(close(out), 0);
        out = -1;
    }

    bool running()
    {
        int result = 0;
        if (!status && waitpid(pid, &result, WNOHANG) == pid)
            status = result;
        return !status;
    }

    // The wait status once the program has ended, if it ends in time.
    std::optional<int> ended(Clock::duration timeout = 2s)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        while (running() && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return status;
    }

private:
    [[noreturn]] static void exec(Output output, int child, const fs::path &dir, const sigset_t &blocked)
    {
        const bool terminal = output != Output::pipe;
        if (terminal && (setsid() < 0 || ioctl(child, TIOCSCTTY, 0) != 0))
            _exit(126);
        // A group of its own whose parent is in the session, as a shell's
        // job: the terminal stop signals are then not discarded.
        if (!terminal && setpgid(0, 0) != 0)
            _exit(126);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
        dup2(child, STDOUT_FILENO);
        if (terminal)
            dup2(child, STDIN_FILENO);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execl(SIGNALS_BINARY, "signals", static_cast<char *>(nullptr));
        _exit(127);
    }

    pid_t pid = -1;
    int out = -1;
    std::string pending;
    std::optional<int> status;
};

// The next line that is not a heartbeat, if one comes in time.
std::optional<std::string> nextAnswer(Program &program, Clock::duration timeout = 2s)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::optional<std::string> line;
    do
        line = program.line(deadline - Clock::now());
    while (line == heartbeat);
    return line;
}

// The lines that come until the deadline, counted by kind; any line that
// is none of the three is kept whole for the failure message.
struct Lines {
    int heartbeats = 0;
    int interrupts = 0;
    int quits = 0;
    std::vector<std::string> broken;
};

Lines linesUntil(Program &program, Clock::time_point deadline)
{
    Lines lines;
    while (std::optional<std::string> line = program.line(deadline - Clock::now())) {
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

// The lines that come within the given time after a burst are all whole,
// more than so many of them answer SIGINT, some answer SIGQUIT, and the
// program still runs.
void expectWholeAnswers(Program &program, Clock::duration within, int interrupts)
{
    const Lines lines = linesUntil(program, Clock::now() + within);
    EXPECT_EQ(lines.broken, std::vector<std::string>{});
    EXPECT_GT(lines.interrupts, interrupts);
    EXPECT_GT(lines.quits, 0);
    EXPECT_TRUE(program.running());
}

TEST(Signals, BeatsOnceASecond)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    const Clock::time_point first = Clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(program.line(), heartbeat);
    const auto elapsed = Clock::now() - first;
    EXPECT_GT(elapsed, 2700ms);
    EXPECT_LT(elapsed, 3600ms);
}

struct Answer {
    int sig;
    const std::string &line;
};

TEST(Signals, AnswersInterruptAndQuitAndCarriesOn)
{
    for (const Answer &answer : {Answer{SIGINT, interruptAnswer}, Answer{SIGQUIT, quitAnswer}}) {
        Program program(Output::pipe);
        ASSERT_EQ(program.line(), heartbeat);
        std::this_thread::sleep_for(200ms); // into the sleep
        program.send(answer.sig);
        EXPECT_EQ(program.line(300ms), answer.line) << answer.sig;
        // The rest of the second is dropped: the next beat follows at once.
        EXPECT_EQ(program.line(300ms), heartbeat) << answer.sig;
        EXPECT_EQ(program.line(), heartbeat) << answer.sig;
        EXPECT_TRUE(program.running()) << answer.sig;
    }
}

TEST(Signals, StaysInstalledAfterEachDelivery)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    for (int i = 0; i < 10; ++i) {
        program.send(SIGINT);
        ASSERT_EQ(nextAnswer(program), interruptAnswer) << "answer " << i;
    }
    EXPECT_TRUE(program.running());
}

TEST(Signals, BurstOfSignalsKeepsEveryLineWhole)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    for (int i = 0; i < 200; ++i) {
        program.send(i % 2 == 0 ? SIGINT : SIGQUIT);
        std::this_thread::sleep_for(1ms);
    }
    // Signals that are still pending when the same one comes again merge,
    // so there may be fewer answers than signals.
    int interrupts = 0;
    int quits = 0;
    const Clock::time_point deadline = Clock::now() + 2s;
    while (interrupts + quits < 200) {
        std::optional<std::string> line = program.line(deadline - Clock::now());
        if (!line)
            break;
        ASSERT_TRUE(line == heartbeat || line == interruptAnswer || line == quitAnswer) << *line;
        interrupts += line == interruptAnswer;
        quits += line == quitAnswer;
    }
    EXPECT_GT(interrupts, 0);
    EXPECT_GT(quits, 0);
    EXPECT_TRUE(program.running());
}

TEST(Signals, QuitLeavesNoCoreDump)
{
    const fs::path dir = fs::temp_directory_path() / ("signals-core." + std::to_string(getpid()));
    fs::create_directories(dir);
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &saved), 0);
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &unlimited), 0);
    {
        Program program(Output::pipe, dir);
        ASSERT_EQ(program.line(), heartbeat);
        program.send(SIGQUIT);
        EXPECT_EQ(program.line(300ms), quitAnswer);
        EXPECT_EQ(program.line(), heartbeat);
        EXPECT_TRUE(program.running());
    }
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &saved), 0);
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

TEST(Signals, OtherSignalsKeepTheirDefaultAction)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        Program program(Output::pipe);
        ASSERT_EQ(program.line(), heartbeat);
        program.send(sig);
        std::optional<int> status = program.ended();
        ASSERT_TRUE(status.has_value()) << sig;
        EXPECT_TRUE(WIFSIGNALED(*status)) << sig;
        EXPECT_EQ(WTERMSIG(*status), sig);
    }
}

TEST(Signals, StopPausesItAndContinueResumesIt)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    program.send(SIGSTOP);
    EXPECT_EQ(program.line(1500ms), std::nullopt);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(), heartbeat);
    EXPECT_TRUE(program.running());
}

TEST(Signals, AnswersKeysTypedOnItsTerminal)
{
    Program program(Output::terminal);
    ASSERT_EQ(program.line(), heartbeat);
    program.type("\x03"); // Ctrl+C
    EXPECT_EQ(nextAnswer(program), interruptAnswer);
    program.type("\x1c"); // Ctrl+Backslash
    EXPECT_EQ(nextAnswer(program), quitAnswer);
    EXPECT_TRUE(program.running());
}

TEST(Signals, StalledTerminalKeepsEveryLineWhole)
{
    // Nobody reads the terminal while the signals come, so its buffer fills
    // and the answers' writes block; later signals must not cut them.
    for (Output output : {Output::terminal, Output::rawTerminal}) {
        Program program(output);
        ASSERT_EQ(program.line(), heartbeat);
        for (int i = 0; i < 1500; ++i) {
            program.send(i % 50 == 49 ? SIGQUIT : SIGINT);
            std::this_thread::sleep_for(100us);
        }
        expectWholeAnswers(program, 2s, 100);
    }
}

TEST(Signals, DenseBurstOnAPipeKeepsEveryLineWhole)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    for (int i = 0; i < 2000; ++i)
        program.send(i % 2 == 0 ? SIGINT : SIGQUIT);
    expectWholeAnswers(program, 1500ms, 0);
}

TEST(Signals, InterruptSentBeforeQuitIsAnsweredFirst)
{
    Program program(Output::pipe);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(program.line(), heartbeat) << "round " << i;
        std::this_thread::sleep_for(20ms); // into the sleep
        program.send(SIGINT);
        program.send(SIGQUIT);
        ASSERT_EQ(nextAnswer(program), interruptAnswer) << "round " << i;
        ASSERT_EQ(nextAnswer(program), quitAnswer) << "round " << i;
    }
}

TEST(Signals, QuitSentBeforeInterruptGetsBothAnswered)
{
    // Two signals pending together are delivered lowest number first, so
    // only the answers themselves, not their order, are certain here.
    Program program(Output::pipe);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(program.line(), heartbeat) << "round " << i;
        std::this_thread::sleep_for(20ms);
        program.send(SIGQUIT);
        program.send(SIGINT);
        const std::optional<std::string> first = nextAnswer(program);
        const std::optional<std::string> second = nextAnswer(program);
        ASSERT_TRUE(first && second) << "round " << i;
        EXPECT_TRUE((*first == interruptAnswer && *second == quitAnswer) ||
                    (*first == quitAnswer && *second == interruptAnswer))
            << *first << " / " << *second;
    }
}

TEST(Signals, AnswersSignalsItsParentLeftBlocked)
{
    Program program(Output::pipe, fs::temp_directory_path(), {SIGINT, SIGQUIT, SIGTERM});
    ASSERT_EQ(program.line(), heartbeat);
    program.send(SIGINT);
    EXPECT_EQ(nextAnswer(program), interruptAnswer);
    program.send(SIGQUIT);
    EXPECT_EQ(nextAnswer(program), quitAnswer);
    // Every other signal keeps the mask it came with: SIGTERM stays pending.
    program.send(SIGTERM);
    EXPECT_EQ(program.ended(500ms), std::nullopt);
}

TEST(Signals, TerminalStopPausesItAndContinueBeatsAtOnce)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    std::this_thread::sleep_for(200ms); // into the sleep
    program.send(SIGTSTP);
    EXPECT_EQ(program.line(1500ms), std::nullopt);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(500ms), heartbeat);
    EXPECT_TRUE(program.running());
}

TEST(Signals, ClosedReaderEndsItBySigpipe)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    program.closeOutput();
    const std::optional<int> status = program.ended(3s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGPIPE);
}

} // namespace
