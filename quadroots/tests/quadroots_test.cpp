// Runs the built quadroots in scratch directories and compares bytes.
#include "named.h"
#include "reader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// UTF-8 takes two bytes for a Cyrillic letter, so this sentence of 46 letters and 6 spaces is 98
// bytes. The program writes it without a line feed.
const std::string invalidData = "Файл содержит символы или другие некорректные данные";
const std::string readError = "Ошибка чтения файла";

struct Outcome {
    std::string console;
    int status; // the exit status, or -1 if the program did not exit
};

// How the program is started, beyond the defaults below.
struct Start {
    const char *argument = nullptr;
    std::optional<std::string> input;   // on a pipe as standard input
    bool closedOutput = false;          // standard output a pipe nobody reads
    std::vector<int> closedDescriptors; // standard ones the program starts without
    rlim_t addressSpace = RLIM_INFINITY;
    rlim_t fileSize = RLIM_INFINITY;
    uid_t user = 0; // the user to run as, unless 0
};

class Quadroots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable string and
        // becomes dir only after the call.
        std::string pattern = (fs::temp_directory_path() / "quadroots.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string &name, const std::string &bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before a following run starts the program.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    std::string get(const std::string &name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        // A file that cannot be opened gives an empty string, the same as an empty file.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    mode_t mode(const std::string &name)
    {
        struct stat st {};
        EXPECT_EQ(stat((dir / name).c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions, so that tests can compare
        // with plain values such as 0700.
        return st.st_mode & 07777;
    }

    // Runs the program in dir under umask 022 with stdout on a pipe.
    Outcome run(const Start &start = {})
    {
        int out[2];
        int in[2];
        // Close-on-exec leaves the program only the copies made by dup2. If it inherited in[1] as
        // well, its own standard input would never come to an end.
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        // Closed before the fork, so that neither process holds a read end and a write by the
        // program fails.
        if (start.closedOutput)
            close(out[0]);
        pid_t pid = fork();
        if (pid == 0)
            exec(start, in[0], out[1]);
        // The parent must give up its write end, or the read loop below would wait for an end of
        // file that never comes.
        close(out[1]);
        close(in[0]);
        if (start.input) {
            // The input is written whole before any output is read, so it has to fit in the pipe's
            // buffer.
            EXPECT_EQ(write(in[1], start.input->data(), start.input->size()),
                      static_cast<ssize_t>(start.input->size()));
        }
        close(in[1]);
        Outcome result{"", -1};
        char buf[4096];
        ssize_t n;
        // The output is drained before waitpid, since a program blocked on a full pipe would never
        // exit. With closedOutput the read end is already gone, so both the loop and the second
        // close are skipped.
        while (!start.closedOutput && (n = read(out[0], buf, sizeof buf)) > 0)
            result.console.append(buf, static_cast<std::size_t>(n));
        if (!start.closedOutput)
            close(out[0]);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        // A program ended by a signal keeps the status -1, which fails every comparison with 0.
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        return result;
    }

    [[noreturn]] void exec(const Start &start, int in, int out)
    {
        const rlimit addressSpace{start.addressSpace, start.addressSpace};
        const rlimit fileSize{start.fileSize, start.fileSize};
        if (chdir(dir.c_str()) != 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0 ||
            setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            _exit(126);
        if (start.user != 0 && (setgid(start.user) != 0 || setuid(start.user) != 0))
            _exit(126);
        umask(022);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        for (int fd : start.closedDescriptors)
            close(fd);
        execl(QUADROOTS_BINARY, "quadroots", start.argument, static_cast<char *>(nullptr));
        _exit(127);
    }

    fs::path dir;
};

TEST_F(Quadroots, SolvesTheFileOfItsWorkingDirectory)
{
    put("coefficients.txt", "1 -3 2");
    Start start;
    // The argument must have no effect on the answer.
    start.argument = "ignored-argument";
    Outcome r = run(start);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    // The discriminant is 9 - 8 = 1, so the roots are (3 + 1) / 2 and (3 - 1) / 2, the one with
    // the added square root first.
    EXPECT_EQ(get("result.txt"), "Корни уравнения: 2.00, 1.00");
    EXPECT_EQ(mode("result.txt"), 0700u);
}

TEST_F(Quadroots, WritesTheWholeSentenceAndNothingMore)
{
    put("coefficients.txt", "0 2 -4");
    EXPECT_EQ(run().status, 0);
    const std::string result = get("result.txt");
    EXPECT_EQ(result, "Уравнение имеет одно решение: x = 2.00");
    // 25 Cyrillic letters of two bytes and 13 other characters: a line feed or a terminating zero
    // would make it 64.
    EXPECT_EQ(result.size(), 63u);
}

TEST_F(Quadroots, UnreadableFileIsReportedOnTheConsole)
{
    const auto missing = [](const fs::path &) {};
    const auto directory = [](const fs::path &p) { fs::create_directory(p); };
    const auto dangling = [](const fs::path &p) { fs::create_symlink("nowhere", p); };
    // A directory whose size is 0, as /proc/sys and empty ones on some file
    // systems are: only the read tells that it is one.
    const auto sizeless = [](const fs::path &p) { fs::create_directory_symlink("/proc/sys", p); };
    // The unary plus turns each lambda into a plain function pointer; the list needs one common
    // element type.
    for (const auto &make : {+missing, +directory, +dangling, +sizeless}) {
        // remove_all deletes a directory, but of a symbolic link only the link itself, so
        // /proc/sys is not touched. The old result goes too, or it could pass for the answer of
        // the next case.
        fs::remove_all(dir / "coefficients.txt");
        fs::remove(dir / "result.txt");
        make(dir / "coefficients.txt");
        Outcome r = run();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, readError);
        EXPECT_EQ(get("result.txt"), invalidData);
        EXPECT_EQ(get("result.txt").size(), 98u);
    }
}

TEST_F(Quadroots, InvalidContentIsReportedInTheResultOnly)
{
    for (const char *content : {"1 x 2", "1 -3 2\n", "1 2", "", "1 2 3 4"}) {
        put("coefficients.txt", content);
        Outcome r = run();
        EXPECT_EQ(r.status, 0) << named(content);
        EXPECT_EQ(r.console, "") << named(content);
        EXPECT_EQ(get("result.txt"), invalidData) << named(content);
    }
}

TEST_F(Quadroots, FileOfTwoGibibytesIsInvalidWithoutBeingRead)
{
    // Sparse: no disk space is used, and the program must not read it.
    int fd = open((dir / "coefficients.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // 2^31 = 2147483648 bytes, one more than maxFileSize.
    ASSERT_EQ(ftruncate(fd, off_t{1} << 31), 0);
    close(fd);
    Outcome r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(get("result.txt"), invalidData);
}

TEST_F(Quadroots, ExistingResultIsReplacedAndKeepsItsMode)
{
    // Far longer than the 19 bytes of the new sentence, so a file that was not truncated would
    // show a tail of x.
    put("result.txt", std::string(1000, 'x'));
    fs::permissions(dir / "result.txt", fs::perms(0644));
    put("coefficients.txt", "1 0 1");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(get("result.txt"), "Корней нет");
    EXPECT_EQ(mode("result.txt"), 0644u);
}

TEST_F(Quadroots, ResultThatCannotBeWrittenIsLeftAlone)
{
    // A directory under this name makes opening the result for writing fail, even for root.
    fs::create_directory(dir / "result.txt");
    put("coefficients.txt", "1 -3 2");
    Outcome r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_TRUE(fs::is_directory(dir / "result.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "result.txt"));
}

const std::string solved = "Корни уравнения: 2.00, 1.00";

TEST_F(Quadroots, ReadsAFifoToItsEnd)
{
    ASSERT_EQ(mkfifo((dir / "coefficients.txt").c_str(), 0600), 0);
    // The writer waits, for two seconds at most, for the program to open
    // the FIFO, then writes in two pieces. A reader that went away early
    // makes its writes fail instead of raising SIGPIPE in the test.
    std::thread writer([path = dir / "coefficients.txt"] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // Blocked in this thread only; the program is forked from the main thread and does not
        // inherit the mask.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd = -1;
        for (int i = 0; i < 200 && fd < 0; ++i) {
            // A non-blocking open of a FIFO for writing fails until a reader has it open, hence
            // the retries.
            fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write(fd, "1 -3", 4), 4);
        // The pause lets the program meet an empty FIFO after "1 -3". If it took that short read
        // for the end, it would see two fields and call the content invalid.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(fd, " 2", 2), 2);
        close(fd);
    });
    Outcome r = run();
    writer.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(get("result.txt"), solved);
}

TEST_F(Quadroots, ReadsAPipeThroughDevStdin)
{
    // The link is resolved inside the program, where standard input is the pipe that run filled.
    fs::create_symlink("/dev/stdin", dir / "coefficients.txt");
    Start start;
    start.input = "1 -3 2";
    Outcome r = run(start);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(get("result.txt"), solved);
}

TEST_F(Quadroots, DevicesAndSparseFilesAreAnsweredFromTheirFirstBytes)
{
    // Endless or 2 GiB - 1 bytes long: the first byte already is invalid.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink("/dev/null", dir / "null");
    const int fd = open((dir / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Exactly maxFileSize, so the size alone does not rule the file out and its zero bytes have
    // to.
    ASSERT_EQ(ftruncate(fd, (off_t{1} << 31) - 1), 0);
    close(fd);
    for (const char *name : {"zero", "null", "sparse"}) {
        fs::remove(dir / "coefficients.txt");
        fs::create_symlink(name, dir / "coefficients.txt");
        Outcome r = run();
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.console, "") << name;
        EXPECT_EQ(get("result.txt"), invalidData) << name;
    }
}

TEST_F(Quadroots, LargeFileIsSolvedInLittleMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    // 48 MiB of leading zeros under a 32 MiB limit of address space.
    put("coefficients.txt", std::string(48 << 20, '0') + "1 -3 2");
    Start start;
    // The limit also covers the program's code, libraries and stack; a file of 48 MiB held or
    // mapped whole cannot fit.
    start.addressSpace = rlim_t{32} << 20;
    Outcome r = run(start);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(get("result.txt"), solved);
}

TEST_F(Quadroots, FieldsCutByTheReadBufferAtEveryOffset)
{
    // The fields after leading zeros, so that the buffer ends at each byte
    // of the three in turn: 1.5x² - 3.25x + 1.5 = 0, and (x + 0.7)², whose
    // case only the digits as written give.
    const std::pair<std::string, std::string> cases[] = {
        {"1.5 -3.25 1.5", "Корни уравнения: 1.50, 0.67"},
        {"1 1.4 0.49", "Корень один: -0.70"},
    };
    for (const auto &[tail, sentence] : cases) {
        for (std::size_t at = 0; at <= tail.size(); ++at) {
            put("coefficients.txt", std::string(readBufferSize - at, '0') + tail);
            EXPECT_EQ(run().status, 0) << tail << " cut at " << at;
            const std::string result = get("result.txt");
            EXPECT_EQ(result, sentence) << tail << " cut at " << at;
            if (result != sentence)
                break; // the later cuts tell no more
        }
    }
}

TEST_F(Quadroots, TheCaseIsThatOfTheNumbersAsWritten)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1 0.2 0.01", "Корень один: -0.10"},
        {"947382 -155355489888 6368953663448449", "Корней нет"},
        {"94906265.625 -189812534 94906268.375", "Корни уравнения: 1.00, 1.00"},
    };
    for (const auto &[content, sentence] : cases) {
        put("coefficients.txt", content);
        EXPECT_EQ(run().status, 0) << content;
        EXPECT_EQ(get("result.txt"), sentence) << content;
    }
}

TEST_F(Quadroots, PrintsTheExactRootsRoundedHalfAwayFromZero)
{
    const std::string smallest = "0." + std::string(307, '0') + "1";
    // 617 digits that round up into the 309th integer digit.
    const std::string longField = "16" + std::string(307, '9') + ".995" + std::string(304, '0') + "1";
    const std::pair<std::string, std::string> cases[] = {
        {"8 -9 1", "Корни уравнения: 1.00, 0.13"},
        {"-8 9 -1", "Корни уравнения: 0.13, 1.00"},
        {"1 0.25 0.015625", "Корень один: -0.13"},
        {"0 1 -2.675", "Уравнение имеет одно решение: x = 2.68"},
        {"0 -1 0.015", "Уравнение имеет одно решение: x = 0.02"},
        {"1 0 0", "Корень один: 0.00"},
        {"1 0.001 0", "Корни уравнения: 0.00, -0.00"},
        {"1 -200000000 9999999999999999", "Корни уравнения: 100000001.00, 99999999.00"},
        {"0 -1 -" + longField, "Уравнение имеет одно решение: x = -17" + std::string(307, '0') + ".00"},
        {smallest + " -16" + std::string(307, '9') + " -1",
         "Корни уравнения: 16" + std::string(307, '9') + std::string(308, '0') + ".00, -0.00"},
        // An infinite field keeps IEEE arithmetic.
        {"1 " + std::string(400, '9') + " 1", "Корни уравнения: -nan, -inf"},
    };
    for (const auto &[content, sentence] : cases) {
        put("coefficients.txt", content);
        EXPECT_EQ(run().status, 0) << named(content);
        EXPECT_EQ(get("result.txt"), sentence) << named(content);
    }
}

TEST_F(Quadroots, ClosedConsoleStillExitsZero)
{
    // The console message then fails to go out; no SIGPIPE ends the program.
    Start start;
    // No coefficients.txt is put, so the program has a read error to report on the closed pipe.
    start.closedOutput = true;
    Outcome r = run(start);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(get("result.txt"), invalidData);
}

TEST_F(Quadroots, ClosedStandardDescriptorsChangeNothing)
{
    // A file opened while a standard descriptor is closed takes its number,
    // 0 included. Where standard output is closed the message is lost, and
    // must not land in either file.
    struct FileCase {
        std::optional<std::string> content; // none: the file is missing
        std::string sentence;
        std::string console;
    };
    const FileCase files[] = {
        {"1 -3 2", solved, ""},
        {"1 x 2", invalidData, ""},
        {std::nullopt, invalidData, readError},
    };
    const std::pair<std::string, std::vector<int>> closings[] = {
        {"input", {STDIN_FILENO}},
        {"output", {STDOUT_FILENO}},
        {"error", {STDERR_FILENO}},
        {"all three", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
    };
    for (const auto &[name, closed] : closings) {
        const bool outputClosed = std::ranges::count(closed, STDOUT_FILENO) != 0;
        for (const FileCase &file : files) {
            const std::string what = file.content.value_or("no file") + " with " + name + " closed";
            fs::remove(dir / "coefficients.txt");
            fs::remove(dir / "result.txt");
            if (file.content)
                put("coefficients.txt", *file.content);
            Start start;
            start.closedDescriptors = closed;
            Outcome r = run(start);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(r.console, outputClosed ? "" : file.console) << what;
            EXPECT_EQ(get("result.txt"), file.sentence) << what;
            EXPECT_EQ(fs::exists(dir / "coefficients.txt"), file.content.has_value()) << what;
            if (file.content) {
                EXPECT_EQ(get("coefficients.txt"), *file.content) << what;
            }
        }
    }
}

TEST_F(Quadroots, FileSizeLimitCutsTheResultAndStillExitsZero)
{
    put("coefficients.txt", "1 -3 2");
    Start start;
    // Writing past this limit raises SIGXFSZ, which by default ends a process; the status would
    // then be -1.
    start.fileSize = 4;
    Outcome r = run(start);
    EXPECT_EQ(r.status, 0);
    // Four bytes are the first two Cyrillic letters.
    EXPECT_EQ(get("result.txt"), solved.substr(0, 4));
}

TEST_F(Quadroots, WriteOnlyResultIsWritten)
{
    // As root every file is writable, so the program runs as nobody there.
    const uid_t nobody = 65534;
    put("coefficients.txt", "1 -3 2");
    put("result.txt", "old");
    fs::permissions(dir / "result.txt", fs::perms(0200));
    if (geteuid() == 0) {
        // mkdtemp gives the directory mode 0700, which would keep the other user out. The result
        // is handed to that user so that the owner's write-only bits apply.
        fs::permissions(dir, fs::perms(0777));
        ASSERT_EQ(chown((dir / "result.txt").c_str(), nobody, nobody), 0);
    }
    fs::permissions(dir / "coefficients.txt", fs::perms(0644));
    Start start;
    start.user = geteuid() == 0 ? nobody : 0;
    Outcome r = run(start);
    // These are the codes of exec, for instance when the other user may not reach the binary.
    if (r.status == 127 || r.status == 126)
        GTEST_SKIP() << "the program cannot be run as an unprivileged user here";
    EXPECT_EQ(r.status, 0);
    // Read permission is needed again before get, or an unprivileged test would see an empty
    // string.
    fs::permissions(dir / "result.txt", fs::perms(0600));
    EXPECT_EQ(get("result.txt"), solved);
}

// Has the programs started while it lives preload scripted_calls.cpp with
// the script given. A sanitizer's runtime refuses to run behind a
// preloaded library unless told not to check.
class CallScript {
public:
    explicit CallScript(const std::string &steps)
    {
        append("LD_PRELOAD", SCRIPTED_CALLS_LIBRARY);
        append("ASAN_OPTIONS", "verify_asan_link_order=0");
        saved.emplace_back("SCRIPTED_CALLS", std::nullopt);
        EXPECT_EQ(setenv("SCRIPTED_CALLS", steps.c_str(), 1), 0);
    }

    ~CallScript()
    {
        for (const auto &[name, value] : saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

    CallScript(const CallScript &) = delete;
    CallScript &operator=(const CallScript &) = delete;

private:
    // Adds item to the list of the variable name, after those it holds.
    void append(const char *name, const std::string &item)
    {
        const char *before = getenv(name);
        saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        EXPECT_EQ(setenv(name, (before ? std::string(before) + ":" : "").append(item).c_str(), 1), 0);
    }

    // The variables set, and what they held before.
    std::vector<std::pair<const char *, std::optional<std::string>>> saved;
};

// A regular file's size decides before a byte is read: 2^31 bytes or more
// are invalid, 2^31 - 1 are read, whatever the file then holds. A failing
// fstat makes the file unreadable.
TEST_F(Quadroots, WhatFstatSaysDecidesBeforeTheFileIsRead)
{
    struct FstatCase {
        std::string script;
        std::string console;
        std::string sentence;
    };
    const FstatCase cases[] = {
        {"fstat=2147483647", "", solved},
        {"fstat=2147483648", "", invalidData},
        {"fstat=EPERM", readError, invalidData},
    };
    for (const FstatCase &c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(dir / "scripted-calls");
        put("coefficients.txt", "1 -3 2");
        const CallScript script(c.script);
        Outcome r = run();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, c.console);
        EXPECT_EQ(get("result.txt"), c.sentence);
        EXPECT_EQ(get("scripted-calls"), "fstat\n");
    }
}

TEST_F(Quadroots, WriteCutShortIsFollowedByTheRest)
{
    put("coefficients.txt", "1 -3 2");
    const CallScript script("write=10");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(get("result.txt"), solved);
    EXPECT_EQ(get("scripted-calls"), "write\n");
}

} // namespace
