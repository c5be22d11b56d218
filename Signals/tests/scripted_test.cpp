// Its lines stay whole and in order when its writes go as
// scripted_writes.cpp scripts them: room that comes back between two
// writes, and a signal that cuts a heartbeat's write, which no real output
// can time.
#include "program.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Scripts the writes of the programs started with Leaves::scriptedWrites
// while it lives.
class WriteScript {
public:
    explicit WriteScript(const char *steps) { EXPECT_EQ(setenv("SCRIPTED_WRITES", steps, 1), 0); }
    ~WriteScript() { unsetenv("SCRIPTED_WRITES"); }

    WriteScript(const WriteScript &) = delete;
    WriteScript &operator=(const WriteScript &) = delete;
};

// The numbers of the writes that went as scripted in the directory, in
// the order they went, a line each.
std::string appliedSteps(const fs::path &dir)
{
    std::ifstream in(dir / "scripted-writes");
    return {std::istreambuf_iterator<char>(in), {}};
}

// Waits for the script's steps to be applied, for two seconds at most.
void awaitSteps(const fs::path &dir, const std::string &steps)
{
    const Clock::time_point deadline = Clock::now() + 2s;
    while (appliedSteps(dir) != steps && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(appliedSteps(dir), steps);
}

// The next lines, until none comes for a while.
std::vector<std::string> nextLines(Program &program)
{
    std::vector<std::string> lines;
    while (std::optional<std::string> line = program.line(300ms))
        lines.push_back(*line);
    return lines;
}

// The first heartbeat's write takes its first five bytes, "Я р": the rest
// goes out at once, not with the next line a second later.
TEST(Signals, ShortWriteIsFinishedAtOnce)
{
    ScratchDirectory dir;
    const WriteScript script("1=5");
    Program program(Output::pipe, dir.path, {}, Leaves::scriptedWrites);
    EXPECT_EQ(program.line(500ms), heartbeat);
    EXPECT_EQ(appliedSteps(dir.path), "1\n");
}

// The answer to SIGINT is cut after "Не м", and its rest fails with
// ENOSPC, then fails again before the heartbeat that follows at once: that
// heartbeat is lost, since nothing may follow a cut line but its rest.
// Then there is room again: the next SIGINT brings the rest, its own
// answer and a heartbeat, all whole.
TEST(Signals, RoomBackAfterACutLineGluesNothingToIt)
{
    ScratchDirectory dir;
    const WriteScript script("2=7 3=ENOSPC 4=ENOSPC");
    Program program(Output::pipe, dir.path, {}, Leaves::scriptedWrites);
    ASSERT_EQ(program.line(), heartbeat);
    std::this_thread::sleep_for(200ms); // into the pause
    program.send(SIGINT);
    ASSERT_NO_FATAL_FAILURE(awaitSteps(dir.path, "2\n3\n4\n"));
    program.send(SIGINT);
    EXPECT_EQ(nextLines(program), (std::vector{interruptAnswer, interruptAnswer, heartbeat}));
    EXPECT_TRUE(program.running());
}

// The heartbeat that follows the answer to SIGQUIT raises SIGINT after
// its first five bytes, "Я р": the signal waits for the heartbeat's end,
// since the pause that SIGQUIT ended has put back the mask that holds it.
// That answer, to a signal that came before the pause, ends the pause
// too: the next heartbeat follows at once.
TEST(Signals, SignalThatCutsAHeartbeatIsAnsweredAfterItAndBringsTheNextAtOnce)
{
    ScratchDirectory dir;
    const WriteScript script("3=5+SIGINT");
    Program program(Output::pipe, dir.path, {}, Leaves::scriptedWrites);
    ASSERT_EQ(program.line(), heartbeat);
    std::this_thread::sleep_for(200ms); // into the pause
    program.send(SIGQUIT);
    EXPECT_EQ(program.line(300ms), quitAnswer);
    EXPECT_EQ(program.line(300ms), heartbeat);
    EXPECT_EQ(program.line(300ms), interruptAnswer);
    EXPECT_EQ(program.line(300ms), heartbeat);
    EXPECT_EQ(appliedSteps(dir.path), "3\n");
    EXPECT_TRUE(program.running());
}

// SIGTERM, which its parent left blocked, raised while the first heartbeat
// is written: it stays blocked there as in the pause, and does not end it.
TEST(Signals, SignalItsParentLeftBlockedStaysBlockedWhileItBeats)
{
    ScratchDirectory dir;
    const WriteScript script("1=100+SIGTERM");
    Program program(Output::pipe, dir.path, {SIGTERM}, Leaves::scriptedWrites);
    ASSERT_EQ(program.line(), heartbeat);
    EXPECT_EQ(program.line(), heartbeat);
    EXPECT_EQ(appliedSteps(dir.path), "1\n");
    EXPECT_TRUE(program.running());
}

} // namespace
