// Runs the built signals program and sends it real signals.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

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

enum class Output { pipe, terminal };

// The program, started with its output on a pipe or on a pseudo-terminal
// that is its controlling terminal, and killed by its PID at the end.
class Program {
public:
    explicit Program(Output output, const fs::path &dir = fs::temp_directory_path())
    {
        int child = -1;
        if (output == Output::pipe) {
            int ends[2];
            EXPECT_EQ(pipe(ends), 0);
            out = ends[0];
            child = ends[1];
        } else {
            EXPECT_EQ(openpty(&out, &child, nullptr, nullptr, nullptr), 0);
            // Keystrokes are not echoed, so that output lines compare whole.
            termios mode{};
            EXPECT_EQ(tcgetattr(out, &mode), 0);
            mode.c_lflag &= ~tcflag_t{ECHO};
            EXPECT_EQ(tcsetattr(out, TCSANOW, &mode), 0);
        }
        pid = fork();
        if (pid == 0)
            exec(output, child, dir);
        close(child);
    }

    ~Program()
    {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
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
    [[noreturn]] static void exec(Output output, int child, const fs::path &dir)
    {
        if (output == Output::terminal && (setsid() < 0 || ioctl(child, TIOCSCTTY, 0) != 0))
            _exit(126);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(child, STDOUT_FILENO);
        if (output == Output::terminal)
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

} // namespace
