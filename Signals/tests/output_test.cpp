// Its lines stay whole and in order when its output stalls, is
// non-blocking or fills a disk.
#include "program.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// A flood while its full non-blocking pipe is not read: it waits for room
// without spinning, and loses no line.
TEST(Signals, FullNonBlockingPipeWaitsForRoomWithoutSpinning)
{
    // Standard input is ready at once, as /dev/null is: the wait is for
    // the output alone.
    Program program(Output::pipe, Leaves::nonBlockingOutput | Leaves::readyInput);
    ASSERT_EQ(program.line(), heartbeat);
    expectFloodedWithoutSpinning(program, SIGINT, SIGQUIT);
    // It writes as soon as there is room: the answer to SIGQUIT comes at
    // once after the backlog.
    const Clock::time_point reading = Clock::now();
    int interrupts = 0;
    std::optional<std::string> line;
    while ((line = program.line()) != quitAnswer && line) {
        ASSERT_TRUE(line == heartbeat || line == interruptAnswer) << *line;
        interrupts += line == interruptAnswer;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - reading);
    EXPECT_EQ(line, quitAnswer);
    EXPECT_LT(waited, 90ms) << waited.count() << " ms";
    EXPECT_GT(interrupts, 100);
}

// With no descriptor left to it, the poll for room fails: it waits a tenth
// of a second between tries instead, and still loses no line.
TEST(Signals, NoDescriptorLeftOnAFullNonBlockingPipeWaitsWithoutSpinning)
{
    Program program(Output::pipe, Leaves::nonBlockingOutput);
    ASSERT_EQ(program.line(), heartbeat);
    program.limitDescriptorsToNone();
    expectFloodThenOneAnswered(program, SIGINT, SIGQUIT);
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

// Writes first to the file "out" and fills the rest of the disk, so that
// the rest of the output's own block is all the room left.
void fillAllBut(const SmallDisk &disk, const std::string &first)
{
    std::ofstream(disk.dir / "out") << first;
    std::ofstream(disk.dir / "filler") << std::string(3 * disk.block, 'x');
}

// The program's first heartbeat follows first in the file: it is ready for
// signals.
void expectFirstHeartbeatAfter(const fs::path &out, const std::string &first)
{
    const Clock::time_point deadline = Clock::now() + 2s;
    while (fs::file_size(out) == first.size() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(contents(out), first + heartbeat + "\n");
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
    fillAllBut(disk, first);
    Program program(Output::file, disk.dir);
    ASSERT_NO_FATAL_FAILURE(expectFirstHeartbeatAfter(out, first));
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
    fillAllBut(disk, first);
    Program program(Output::file, disk.dir);
    ASSERT_NO_FATAL_FAILURE(expectFirstHeartbeatAfter(out, first));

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

} // namespace
