// Runs the built signals program and sends it real signals.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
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

// A pipe, a pseudo-terminal that is the program's controlling terminal, in
// the line discipline's cooked mode or in raw mode, or the file "out" in
// its directory, appended to as a shell's >> does.
enum class Output { pipe, terminal, rawTerminal, file };

// What else a parent may leave the program: SIGINT, SIGQUIT and SIGTERM
// ignored, as a non-interactive shell leaves a background job the first
// two; an output whose open file is non-blocking, as a terminal's is after
// some program set O_NONBLOCK on its standard input; no descriptor free for
// the timer, found out by ptrace or refused by a seccomp filter; a
// monotonic clock past 2^31 seconds, in a time namespace of its own; a
// seccomp filter that refuses the waits for a time, one kind after
// another; a clock that cannot be read, through a library preloaded in
// front of the C library; or a timer slack of its own, as a service
// manager may set. A parent may leave more than one.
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
};

constexpr Leaves operator|(Leaves one, Leaves other)
{
    return static_cast<Leaves>(static_cast<unsigned>(one) | static_cast<unsigned>(other));
}

constexpr bool has(Leaves leaves, Leaves one)
{
    return (static_cast<unsigned>(leaves) & static_cast<unsigned>(one)) != 0;
}

// The seccomp architecture of the system calls this program makes, which
// the filter checks before it reads a call's number.
#if defined(__x86_64__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t auditArch = AUDIT_ARCH_ARM;
#elif defined(__s390x__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_S390X;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t auditArch = AUDIT_ARCH_PPC64LE;
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t auditArch = AUDIT_ARCH_MIPSEL64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t auditArch = AUDIT_ARCH_RISCV64;
#else
constexpr std::uint32_t auditArch = 0;
#endif

constexpr sock_filter statement(unsigned code, std::uint32_t operand)
{
    return {static_cast<std::uint16_t>(code), 0, 0, operand};
}

constexpr sock_filter skipUnlessEqual(std::uint32_t operand, std::uint8_t skipped)
{
    return {BPF_JMP | BPF_JEQ | BPF_K, 0, skipped, operand};
}

// The calls that glibc may make for each wait that a filter can refuse:
// 32-bit targets have a variant with a 64-bit time_t too, which glibc
// tries first.
constexpr long sigtimedwaitCalls[] = {
    SYS_rt_sigtimedwait,
#ifdef SYS_rt_sigtimedwait_time64
    SYS_rt_sigtimedwait_time64,
#endif
};
constexpr long ppollCalls[] = {
    SYS_ppoll,
#ifdef SYS_ppoll_time64
    SYS_ppoll_time64,
#endif
};
constexpr long pselectCalls[] = {
    SYS_pselect6,
#ifdef SYS_pselect6_time64
    SYS_pselect6_time64,
#endif
};
constexpr long sleepCalls[] = {
#ifdef SYS_nanosleep
    SYS_nanosleep,
#endif
    SYS_clock_nanosleep,
#ifdef SYS_clock_nanosleep_time64
    SYS_clock_nanosleep_time64,
#endif
};

// A system call that the filter refuses, and the error it then fails with.
struct Refusal {
    long call;
    int error;
};

// What the filter refuses for what the parent leaves: timerfd_create fails
// with EMFILE, as it fails when no descriptor is free, and each wait with
// EPERM, as a sandbox's filter makes it fail.
std::vector<Refusal> refusals(Leaves leaves)
{
    std::vector<Refusal> refused;
    const auto refuse = [&](Leaves kind, std::span<const long> calls, int error) {
        if (has(leaves, kind))
            for (long call : calls)
                refused.push_back({call, error});
    };
    refuse(Leaves::timerRefused, std::array{long{SYS_timerfd_create}}, EMFILE);
    refuse(Leaves::sigtimedwaitRefused, sigtimedwaitCalls, EPERM);
    refuse(Leaves::ppollRefused, ppollCalls, EPERM);
    refuse(Leaves::pselectRefused, pselectCalls, EPERM);
    refuse(Leaves::sleepRefused, sleepCalls, EPERM);
    return refused;
}

// Makes every later call of those the parent leaves refused fail, and lets
// every other call through. Outlives exec.
bool refuseCalls(Leaves leaves)
{
    const std::vector<Refusal> refused = refusals(leaves);
    std::vector<sock_filter> filter{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        skipUnlessEqual(auditArch, static_cast<std::uint8_t>(1 + 2 * refused.size())),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const Refusal &r : refused) {
        filter.push_back(skipUnlessEqual(static_cast<std::uint32_t>(r.call), 1));
        filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(r.error)));
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return auditArch != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Puts the programs it starts from now on in a time namespace whose
// monotonic clock is 3 * 2^30 seconds ahead, past what a 32-bit time_t
// holds.
bool moveClockFar()
{
    constexpr std::string_view offset = "monotonic 3221225472 0";
    if (unshare(CLONE_NEWTIME) != 0)
        return false;
    const int offsets = open("/proc/self/timens_offsets", O_WRONLY | O_CLOEXEC);
    const bool written = offsets >= 0 && write(offsets, offset.data(), offset.size()) == std::ssize(offset);
    return close(offsets) == 0 && written;
}

// Has the programs it starts from now on load the failing clock library
// in front of the C library. A sanitizer's runtime refuses to run behind
// it unless told not to check.
bool preloadFailingClock()
{
    const char *sanitizer = getenv("ASAN_OPTIONS");
    const std::string options = (sanitizer ? std::string(sanitizer) + ":" : "") + "verify_asan_link_order=0";
    return setenv("LD_PRELOAD", FAILING_CLOCK_LIBRARY, 1) == 0 &&
           setenv("ASAN_OPTIONS", options.c_str(), 1) == 0;
}

// The timer slack a parent leaves: every wait for a time that is subject
// to it may end this much later than asked.
constexpr std::chrono::nanoseconds inheritedSlack = 300ms;

// Whether setUp succeeds in a child process, which then ends. Tests that
// need it skip where it does not: qemu-user, for one, refuses seccomp
// filters.
bool succeedsInAChild(bool (*setUp)())
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(setUp() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// With the filter on, timerfd_create fails as it should.
bool timerIsRefused()
{
    return refuseCalls(Leaves::timerRefused) && timerfd_create(CLOCK_MONOTONIC, 0) < 0 && errno == EMFILE;
}

constexpr const char *noFilter = "no seccomp filter can be installed here (qemu-user refuses them)";

// The program, started with its output on a pipe, a pseudo-terminal or a
// file, with the given signals blocked as a parent may leave them, and
// killed by its PID at the end.
class Program {
public:
    explicit Program(Output output, const fs::path &dir = fs::temp_directory_path(),
                     std::initializer_list<int> blocked = {}, Leaves leaves = Leaves::nothingElse)
    {
        int child = -1;
        if (output == Output::pipe) {
            // Close-on-exec: the program must not hold its own reader.
            int ends[2];
            EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
            out = ends[0];
            child = ends[1];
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
        pid = fork();
        if (pid != 0) {
            EXPECT_EQ(prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack)), 0);
        }
        if (pid == 0)
            exec(output, child, dir, mask, leaves);
        // A shell keeps its own descriptor of its terminal, of the same open
        // file as the program's.
        if (output == Output::terminal || output == Output::rawTerminal)
            shared = child;
        else
            close(child);
        if (has(leaves, Leaves::noFreeDescriptor))
            leaveNoDescriptorForTheTimer();
    }

    Program(Output output, Leaves leaves) : Program(output, fs::temp_directory_path(), {}, leaves) {}

    ~Program()
    {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
        if (shared >= 0)
            close(shared);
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

    // The processor time it has used so far.
    std::chrono::milliseconds cpuTime() const
    {
        std::ifstream file(proc("stat"));
        std::string stat;
        std::getline(file, stat);
        // The fields after the command name, from the state on; the times
        // are the 12th and 13th of them.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string skipped;
        for (int i = 0; i < 11; ++i)
            fields >> skipped;
        long user = 0;
        long system = 0;
        fields >> user >> system;
        return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
    }

    // How many times it has been given a processor so far, the third field
    // of its schedstat: a process that waits is given one at each wake-up,
    // and one that spins at each turn it gets.
    long wakeUps() const
    {
        std::ifstream file(proc("schedstat"));
        long long running = 0;
        long long waiting = 0;
        long turns = -1;
        file >> running >> waiting >> turns;
        return turns;
    }

    // Whether it holds a timer descriptor.
    bool holdsTimer() const
    {
        return std::ranges::any_of(fs::directory_iterator(proc("fd")), [](const fs::directory_entry &fd) {
            return fs::read_symlink(fd.path()) == "anon_inode:[timerfd]";
        });
    }

    // Whether its terminal's open file is still non-blocking, as the shell
    // that shares it sees it.
    bool outputNonBlocking() const
    {
        const int flags = fcntl(shared, F_GETFL);
        return flags >= 0 && (flags & O_NONBLOCK) != 0;
    }

    // Lowers its limit of open descriptors while it runs, to none at all.
    void limitDescriptorsToNone() const
    {
        const rlimit none{0, 0};
        ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &none, nullptr), 0);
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
    fs::path proc(const std::string &entry) const { return fs::path("/proc") / std::to_string(pid) / entry; }

    // Waits for the traced child's next stop; if it ends instead, keeps its
    // wait status.
    bool stopped()
    {
        int result = 0;
        if (waitpid(pid, &result, 0) != pid)
            return false;
        if (!WIFSTOPPED(result))
            status = result;
        return WIFSTOPPED(result);
    }

    // Lets the traced child run to its call of timerfd_create, lowers its
    // descriptor limit there to its lowest free descriptor, and lets it go:
    // the call fails as it does in a program that finds no descriptor free.
    // That state cannot be set before the exec, since the dynamic loader
    // needs a descriptor of its own to load the C library.
    void leaveNoDescriptorForTheTimer()
    {
        const Clock::time_point deadline = Clock::now() + 2s;
        ASSERT_TRUE(stopped()) << "not stopped at its exec: ptrace is not there";
        ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD), 0);
        __ptrace_syscall_info call{};
        do {
            ASSERT_EQ(ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr), 0);
            ASSERT_TRUE(stopped()) << "ended before it made its timer";
            ASSERT_GT(ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call), 0);
        } while ((call.op != PTRACE_SYSCALL_INFO_ENTRY || call.entry.nr != SYS_timerfd_create) &&
                 Clock::now() < deadline);
        rlimit none{0, 0};
        while (fs::exists(proc("fd/" + std::to_string(none.rlim_cur))))
            ++none.rlim_cur;
        none.rlim_max = none.rlim_cur;
        EXPECT_EQ(prlimit(pid, RLIMIT_NOFILE, &none, nullptr), 0);
        EXPECT_EQ(ptrace(PTRACE_DETACH, pid, nullptr, nullptr), 0);
    }

    [[noreturn]] static void exec(Output output, int child, const fs::path &dir, const sigset_t &blocked,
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
        if (terminal)
            dup2(child, STDIN_FILENO);
        if (has(leaves, Leaves::nonBlockingOutput) &&
            fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK) != 0)
            _exit(126);
        if (has(leaves, Leaves::noFreeDescriptor) && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        if (has(leaves, Leaves::farClock) && !moveClockFar())
            _exit(126);
        if (has(leaves, Leaves::failingClock) && !preloadFailingClock())
            _exit(126);
        if (!refusals(leaves).empty() && !refuseCalls(leaves))
            _exit(126);
        execl(SIGNALS_BINARY, "signals", static_cast<char *>(nullptr));
        _exit(127);
    }

    pid_t pid = -1;
    int out = -1;
    int shared = -1;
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

    int answers(int sig) const { return sig == SIGINT ? interrupts : quits; }
};

// Reading stops early when no line comes for the given time.
Lines linesUntil(Program &program, Clock::time_point deadline, Clock::duration quiet = Clock::duration::max())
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

// Floods the program with one signal while nobody reads its terminal, so
// that its writes stall, then sends the other once, and reads everything
// out: every line is whole, the flood is answered many times and the other
// signal exactly once.
void expectFloodThenOneAnswered(Program &program, int flood, int once)
{
    for (int i = 0; i < 1500; ++i) {
        program.send(flood);
        std::this_thread::sleep_for(100us);
    }
    program.send(once);
    // It waits for room rather than spinning: a tenth of a second between
    // tries at most, when it cannot wait for room itself.
    const std::chrono::milliseconds used = program.cpuTime();
    const long woken = program.wakeUps();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(program.cpuTime() - used, 100ms);
    EXPECT_LT(program.wakeUps() - woken, 30);
    // Once its backlog is out the program is in its pause.
    const Lines lines = linesUntil(program, Clock::now() + 3s, 500ms);
    EXPECT_EQ(lines.broken, std::vector<std::string>{});
    EXPECT_GT(lines.answers(flood), 100);
    EXPECT_EQ(lines.answers(once), 1);
    EXPECT_TRUE(program.running());
}

// The next beats lines are heartbeats that come a second apart.
void expectBeatsASecondApart(Program &program, int beats)
{
    const Clock::time_point first = Clock::now();
    for (int i = 0; i < beats; ++i)
        ASSERT_EQ(program.line(), heartbeat);
    const auto elapsed = Clock::now() - first;
    EXPECT_GT(elapsed, beats * 900ms);
    EXPECT_LT(elapsed, beats * 1200ms);
}

TEST(Signals, BeatsOnceASecond)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    expectBeatsASecondApart(program, 3);
}

struct Answer {
    int sig;
    const std::string &line;
};

const Answer bothAnswers[] = {{SIGINT, interruptAnswer}, {SIGQUIT, quitAnswer}};

// A signal sent into the pause is answered with its own line, and the rest
// of the second is dropped: the next beat follows at once.
void expectAnsweredAtOnce(Program &program, const Answer &answer)
{
    std::this_thread::sleep_for(200ms); // into the pause
    program.send(answer.sig);
    EXPECT_EQ(program.line(300ms), answer.line) << answer.sig;
    EXPECT_EQ(program.line(300ms), heartbeat) << answer.sig;
}

TEST(Signals, AnswersInterruptAndQuitAndCarriesOn)
{
    for (const Answer &answer : bothAnswers) {
        Program program(Output::pipe);
        ASSERT_EQ(program.line(), heartbeat);
        expectAnsweredAtOnce(program, answer);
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

TEST(Signals, StalledTerminalFloodedWithQuitKeepsEveryLineWhole)
{
    // An interrupt that comes while a quit answer's write is held back
    // waits for that answer to end.
    for (Output output : {Output::terminal, Output::rawTerminal}) {
        Program program(output);
        ASSERT_EQ(program.line(), heartbeat);
        expectFloodThenOneAnswered(program, SIGQUIT, SIGINT);
    }
}

struct Flood {
    Output output;
    int flood;
    int once;
};

TEST(Signals, NonBlockingTerminalLosesNoLine)
{
    // Its writes fail with EAGAIN while the terminal's buffer is full.
    const Flood cases[] = {
        {Output::terminal, SIGINT, SIGQUIT},
        {Output::rawTerminal, SIGINT, SIGQUIT},
        {Output::terminal, SIGQUIT, SIGINT},
        {Output::rawTerminal, SIGQUIT, SIGINT},
    };
    for (const Flood &c : cases) {
        SCOPED_TRACE(testing::Message() << "output " << static_cast<int>(c.output) << ", flood " << c.flood);
        Program program(c.output, Leaves::nonBlockingOutput);
        ASSERT_EQ(program.line(), heartbeat);
        expectFloodThenOneAnswered(program, c.flood, c.once);
        // The flags belong to the open file it shares with the shell.
        EXPECT_TRUE(program.outputNonBlocking());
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

// Both signals are answered although the parent left them blocked or
// ignored, while SIGTERM, which it left the same way, keeps what it came
// with and does not end the program, neither in the pause it was sent in
// nor after it.
void expectAnsweredWhileTermIsKept(Program &program)
{
    ASSERT_EQ(program.line(), heartbeat);
    program.send(SIGINT);
    EXPECT_EQ(nextAnswer(program), interruptAnswer);
    program.send(SIGQUIT);
    EXPECT_EQ(nextAnswer(program), quitAnswer);
    program.send(SIGTERM);
    EXPECT_EQ(program.ended(1500ms), std::nullopt);
}

TEST(Signals, AnswersSignalsItsParentLeftBlocked)
{
    Program program(Output::pipe, fs::temp_directory_path(), {SIGINT, SIGQUIT, SIGTERM});
    expectAnsweredWhileTermIsKept(program);
}

TEST(Signals, AnswersSignalsItsParentLeftIgnored)
{
    Program program(Output::pipe, Leaves::ignoredSignals);
    expectAnsweredWhileTermIsKept(program);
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

// The pause keeps its second as a timer does: a heartbeat at once, then
// once a second; each signal answered with its own line and a heartbeat at
// once, the next one a second after that; a short stop leaves the rest of
// the second to wait, and SIGCONT after a stop past its end brings one at
// once, the next one a second after that. None of it spins.
void expectBeatsOnTime(Program &program, bool timer)
{
    ASSERT_EQ(program.line(500ms), heartbeat);
    EXPECT_EQ(program.holdsTimer(), timer);
    expectBeatsASecondApart(program, 2);

    for (const Answer &answer : bothAnswers)
        expectAnsweredAtOnce(program, answer);

    std::this_thread::sleep_for(100ms);
    program.send(SIGSTOP);
    std::this_thread::sleep_for(100ms);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(400ms), std::nullopt);
    EXPECT_EQ(program.line(800ms), heartbeat);

    std::this_thread::sleep_for(200ms);
    program.send(SIGSTOP);
    EXPECT_EQ(program.line(1500ms), std::nullopt);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(200ms), heartbeat);
    EXPECT_EQ(program.line(800ms), std::nullopt);
    EXPECT_EQ(program.line(400ms), heartbeat);
    EXPECT_TRUE(program.running());
    EXPECT_LT(program.cpuTime(), 100ms);
}

TEST(Signals, TimerKeepsTheSecondAcrossAnswersAndStops)
{
    Program program(Output::pipe);
    expectBeatsOnTime(program, true);
}

TEST(Signals, TimerlessWithNoFreeDescriptorKeepsTheSecondAsTheTimerDoes)
{
    Program program(Output::pipe, Leaves::noFreeDescriptor);
    expectBeatsOnTime(program, false);
}

TEST(Signals, TimerlessWithTheTimerRefusedKeepsTheSecondAsTheTimerDoes)
{
    if (!succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    Program program(Output::pipe, Leaves::timerRefused);
    expectBeatsOnTime(program, false);
}

// What a parent leaves, with a name for the test of it.
struct Leaving {
    const char *name;
    Leaves leaves;
};

void PrintTo(const Leaving &leaving, std::ostream *out)
{
    *out << leaving.name;
}

std::string nameOf(const testing::TestParamInfo<Leaving> &info)
{
    return info.param.name;
}

// The next heartbeats, twenty seconds' worth, keep to a schedule a second
// apart: the delays of waking up do not add up, as they would if each
// pause started when the one before had ended (by 0.1 ms or more a beat,
// 1.5 ms or more over the fifteen beats between the first five and the
// last five). A beat is read late, never early, when the machine is busy,
// so the earliest of five is the one that shows the schedule.
void expectNoDrift(Program &program)
{
    ASSERT_EQ(program.line(), heartbeat);
    const Clock::time_point first = Clock::now();
    constexpr int beats = 20;
    constexpr int ends = 5;
    std::vector<Clock::duration> lateness;
    for (int i = 1; i <= beats; ++i) {
        ASSERT_EQ(program.line(), heartbeat) << "beat " << i;
        lateness.push_back(Clock::now() - first - i * std::chrono::seconds(1));
    }
    const auto earliest = [&](std::size_t from) {
        const auto begin = lateness.begin() + static_cast<std::ptrdiff_t>(from);
        return *std::min_element(begin, begin + ends);
    };
    const auto drift =
        std::chrono::duration_cast<std::chrono::microseconds>(earliest(beats - ends) - earliest(0));
    EXPECT_LT(std::chrono::abs(drift), 1ms) << drift.count() << " us";
}

class Drift : public testing::TestWithParam<Leaving> {};

// Past 2^31 s a 32-bit time_t makes clock_gettime fail with EOVERFLOW, and
// without the clock each pause is a plain second, whose delays add up.
TEST_P(Drift, StaysUnderAMillisecondOverTwentyBeats)
{
    const Leaves leaves = GetParam().leaves;
    if (has(leaves, Leaves::farClock) && !succeedsInAChild(moveClockFar))
        GTEST_SKIP() << "no time namespace can be made here";
    if (!refusals(leaves).empty() && !succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    Program program(Output::pipe, leaves);
    expectNoDrift(program);
}

INSTANTIATE_TEST_SUITE_P(
    SignalsLong, Drift,
    testing::Values(Leaving{"Timer", Leaves::nothingElse}, Leaving{"Timerless", Leaves::timerRefused},
                    Leaving{"TimerlessNorSigtimedwait", Leaves::timerRefused | Leaves::sigtimedwaitRefused},
                    Leaving{"TimerlessNorSigtimedwaitNorPselect",
                            Leaves::timerRefused | Leaves::sigtimedwaitRefused | Leaves::pselectRefused},
                    Leaving{"TimerPast32BitClock", Leaves::farClock},
                    Leaving{"TimerlessPast32BitClock", Leaves::farClock | Leaves::timerRefused}),
    nameOf);

TEST(Signals, MonotonicClockPast32BitsKeepsTheSecond)
{
    // A 32-bit time_t would make clock_gettime fail with EOVERFLOW there.
    if (!succeedsInAChild(moveClockFar))
        GTEST_SKIP() << "no time namespace can be made here";
    const bool refusable = succeedsInAChild(timerIsRefused);
    for (Leaves leaves : {Leaves::farClock, Leaves::farClock | Leaves::timerRefused}) {
        if (has(leaves, Leaves::timerRefused) && !refusable)
            continue;
        SCOPED_TRACE(has(leaves, Leaves::timerRefused) ? "without a timer" : "with a timer");
        Program program(Output::pipe, leaves);
        ASSERT_EQ(program.line(), heartbeat);
        expectBeatsASecondApart(program, 2);
        expectAnsweredAtOnce(program, bothAnswers[0]);
    }
}

// With no descriptor left to it, the poll on the timer fails; it pauses
// without it, at most a heartbeat a second, and answers as before.
TEST(Signals, NoDescriptorLeftWhileRunningKeepsTheSecondWithoutSpinning)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    program.limitDescriptorsToNone();
    const std::chrono::milliseconds used = program.cpuTime();
    const Lines lines = linesUntil(program, Clock::now() + 2500ms);
    EXPECT_LE(lines.heartbeats, 3);
    EXPECT_LT(program.cpuTime() - used, 50ms);
    for (const Answer &answer : bothAnswers) {
        program.send(answer.sig);
        EXPECT_EQ(nextAnswer(program), answer.line);
    }
    EXPECT_TRUE(program.running());
}

// With no descriptor left to it, the poll for room fails too; a full
// non-blocking pipe then makes it wait on the clock, and it loses no line
// once the pipe is read.
TEST(Signals, NoDescriptorLeftOnAFullNonBlockingPipeWaitsWithoutSpinning)
{
    Program program(Output::pipe, Leaves::nonBlockingOutput);
    ASSERT_EQ(program.line(), heartbeat);
    program.limitDescriptorsToNone();
    expectFloodThenOneAnswered(program, SIGINT, SIGQUIT);
}

// A directory of its own for one program's files, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string name = fs::temp_directory_path() / "signals-scratch.XXXXXX";
        EXPECT_NE(mkdtemp(name.data()), nullptr);
        path = name;
    }

    ~ScratchDirectory() { fs::remove_all(path); }

    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    fs::path path;
};

// How many times the failing clock library was called in the directory.
std::uintmax_t clockFailures(const fs::path &dir)
{
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(dir / "clock-failures", missing);
    return missing ? 0 : size;
}

class PauseWithout : public testing::TestWithParam<Leaving> {};

// Heartbeats a second apart, both signals answered at once, a stop of 0.3 s
// begun 0.2 s after a heartbeat that does not bring the next one early (a
// stop's length later is as good as on time), and no spinning: whichever
// of the calls the pause makes fails, as long as one wait for a time works.
TEST_P(PauseWithout, KeepsTheSecondAndAnswersWithoutSpinning)
{
    const Leaves leaves = GetParam().leaves;
    if (!refusals(leaves).empty() && !succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    ScratchDirectory dir;
    Program program(Output::pipe, dir.path, {}, leaves);
    ASSERT_EQ(program.line(), heartbeat);
    const long woken = program.wakeUps();
    expectBeatsASecondApart(program, 2);
    for (const Answer &answer : bothAnswers)
        expectAnsweredAtOnce(program, answer);

    std::this_thread::sleep_for(200ms);
    program.send(SIGSTOP);
    std::this_thread::sleep_for(300ms);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(400ms), std::nullopt);
    EXPECT_EQ(program.line(900ms), heartbeat);
    EXPECT_TRUE(program.running());
    EXPECT_LT(program.wakeUps() - woken, 50);
    // The clock failed at each heartbeat, so the test shows what it meant.
    if (has(leaves, Leaves::failingClock)) {
        EXPECT_GE(clockFailures(dir.path), 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PauseWithout,
    testing::Values(Leaving{"FailingClock", Leaves::failingClock},
                    Leaving{"FailingClockNorTimer", Leaves::failingClock | Leaves::timerRefused},
                    Leaving{"SigtimedwaitNorTimer", Leaves::sigtimedwaitRefused | Leaves::timerRefused},
                    Leaving{"SigtimedwaitNorPpoll", Leaves::sigtimedwaitRefused | Leaves::ppollRefused},
                    Leaving{"SigtimedwaitNorPselectNorTimer",
                            Leaves::sigtimedwaitRefused | Leaves::pselectRefused | Leaves::timerRefused},
                    Leaving{"FailingClockNorPselectNorTimer",
                            Leaves::failingClock | Leaves::pselectRefused | Leaves::timerRefused}),
    nameOf);

// When every wait for a time is refused, it waits for the signals alone:
// no heartbeat comes but the one after each answer, and nothing spins.
TEST(Signals, WithNoWaitForATimeItAnswersWithoutSpinning)
{
    if (!succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    Program program(Output::pipe, Leaves::timerRefused | Leaves::sigtimedwaitRefused |
                                      Leaves::pselectRefused | Leaves::sleepRefused);
    ASSERT_EQ(program.line(), heartbeat);
    const long woken = program.wakeUps();
    EXPECT_EQ(program.line(1200ms), std::nullopt);
    for (const Answer &answer : bothAnswers) {
        program.send(answer.sig);
        EXPECT_EQ(program.line(300ms), answer.line) << answer.sig;
        EXPECT_EQ(program.line(300ms), heartbeat) << answer.sig;
        EXPECT_EQ(program.line(1200ms), std::nullopt) << answer.sig;
    }
    EXPECT_TRUE(program.running());
    EXPECT_LT(program.wakeUps() - woken, 30);
}

// The test process's own mount of a tmpfs of four blocks, in a mount
// namespace of its own, unmounted at the end.
class SmallDisk {
public:
    SmallDisk() : dir(fs::temp_directory_path() / ("signals-disk." + std::to_string(getpid())))
    {
        fs::create_directories(dir);
        struct statvfs disk {};
        mounted = unshare(CLONE_NEWNS) == 0 &&
                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount("tmpfs", dir.c_str(), "tmpfs", 0, "nr_blocks=4") == 0;
        if (!mounted)
            reason = std::strerror(errno);
        else if (statvfs(dir.c_str(), &disk) == 0)
            block = disk.f_bsize;
    }

    ~SmallDisk()
    {
        if (mounted)
            umount(dir.c_str());
        fs::remove_all(dir);
    }

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    const fs::path dir;
    bool mounted = false;
    std::string reason;
    std::size_t block = 0;
};

std::string contents(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sends SIGINT, one every 2 ms, until the file is as large as given, for
// three seconds at most.
void growTo(Program &program, const fs::path &file, std::size_t size)
{
    const Clock::time_point deadline = Clock::now() + 3s;
    while (fs::file_size(file) < size && Clock::now() < deadline) {
        program.send(SIGINT);
        std::this_thread::sleep_for(2ms);
    }
}

TEST(Signals, FullDiskCutsLinesButGluesNone)
{
    SmallDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason;
    // The output's own block is all the room left. A line of odd length
    // first: the program's lines are all of even length, so the room
    // cannot end between two of them.
    const std::string first = "начало\n";
    const fs::path out = disk.dir / "out";
    std::ofstream(out) << first;
    std::ofstream(disk.dir / "filler") << std::string(3 * disk.block, 'x');
    Program program(Output::file, disk.dir);
    // Its first heartbeat says that it is ready for signals.
    const Clock::time_point deadline = Clock::now() + 2s;
    while (fs::file_size(out) == first.size() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(contents(out), first + heartbeat + "\n");
    growTo(program, out, disk.block);
    // Answers to signals that come while the disk is full are lost.
    for (int i = 0; i < 20; ++i) {
        program.send(SIGINT);
        std::this_thread::sleep_for(2ms);
    }
    const std::string full = contents(out);
    ASSERT_EQ(full.size(), disk.block);
    ASSERT_NE(full.back(), '\n');

    fs::remove(disk.dir / "filler");
    growTo(program, out, 2 * disk.block);
    EXPECT_TRUE(program.running());
    program.send(SIGTERM);
    ASSERT_TRUE(program.ended());

    const std::string text = contents(out);
    ASSERT_TRUE(text.starts_with(full));
    ASSERT_GE(text.size(), 2 * disk.block);
    std::istringstream lines(text.substr(first.size()));
    std::vector<std::string> broken;
    for (std::string line; std::getline(lines, line);)
        if (line != heartbeat && line != interruptAnswer)
            broken.push_back(line);
    EXPECT_EQ(broken, std::vector<std::string>{});
    EXPECT_EQ(text.back(), '\n');
}

// A line that finds no room at all is lost: once there is room again the
// lines of the moment come, never one that was due while the disk was full.
TEST(Signals, FullDiskLosesALineThatFindsNoRoom)
{
    SmallDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason;
    // The output's own block has room for the first heartbeat alone.
    const std::string beat = heartbeat + "\n";
    const std::string first = std::string(disk.block - beat.size() - 1, 'x') + "\n";
    const fs::path out = disk.dir / "out";
    std::ofstream(out) << first;
    std::ofstream(disk.dir / "filler") << std::string(3 * disk.block, 'x');
    Program program(Output::file, disk.dir);
    const Clock::time_point ready = Clock::now() + 2s;
    while (fs::file_size(out) == first.size() && Clock::now() < ready)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(contents(out), first + beat);

    // Neither the answer nor the heartbeat after it finds room.
    program.send(SIGQUIT);
    std::this_thread::sleep_for(100ms);
    fs::remove(disk.dir / "filler");
    program.send(SIGINT);
    const Clock::time_point answered = Clock::now() + 2s;
    while (contents(out).find(interruptAnswer) == std::string::npos && Clock::now() < answered)
        std::this_thread::sleep_for(10ms);
    program.send(SIGTERM);
    ASSERT_TRUE(program.ended());

    const std::string text = contents(out);
    ASSERT_TRUE(text.starts_with(first + beat));
    std::istringstream lines(text.substr(first.size() + beat.size()));
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);)
        if (line != heartbeat)
            answers.push_back(line);
    EXPECT_EQ(answers, std::vector<std::string>{interruptAnswer});
    EXPECT_EQ(text.back(), '\n');
}

// A timer slack left by its parent would make each wait for a time end
// that much later, so that beats come late and the schedule starts again
// from them.
TEST(Signals, InheritedTimerSlackDoesNotStretchTheSecond)
{
    if (!succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    for (Leaves leaves : {Leaves::timerRefused, Leaves::timerRefused | Leaves::sigtimedwaitRefused}) {
        SCOPED_TRACE(has(leaves, Leaves::sigtimedwaitRefused) ? "in pselect" : "in sigtimedwait");
        Program program(Output::pipe, leaves | Leaves::timerSlack);
        ASSERT_EQ(program.line(), heartbeat);
        const Clock::time_point first = Clock::now();
        constexpr int beats = 3;
        for (int i = 1; i <= beats; ++i)
            ASSERT_EQ(program.line(), heartbeat) << "beat " << i;
        EXPECT_LT(Clock::now() - first, beats * 1s + 100ms);
    }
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
