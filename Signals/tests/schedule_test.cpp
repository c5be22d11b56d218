// Its heartbeats keep to the second across answers, stops and a far clock,
// and a call it cannot do without that fails ends it with one line.
#include "program.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

// Two heartbeats a second apart, then each signal answered at once.
void expectBeatsThenAnswers(Program &program)
{
    expectBeatsASecondApart(program, 2);
    for (const Answer &answer : bothAnswers)
        expectAnsweredAtOnce(program, answer);
}

// Stops the program after the given time, for as long as given.
void stopFor(Program &program, Clock::duration after, Clock::duration length)
{
    std::this_thread::sleep_for(after);
    program.send(SIGSTOP);
    std::this_thread::sleep_for(length);
    program.send(SIGCONT);
}

// Each signal is answered with its own line and a heartbeat at once, the
// next one a second after that. A stop does not count: after SIGCONT the
// pause goes on for what it had left, so that the heartbeat comes late by
// the stop's length and never early. One that comes 0.1 s late or more
// starts the schedule anew from itself, so that the next comes a second
// after it. None of it spins.
TEST(Signals, KeepsTheSecondAcrossAnswersAndStops)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(500ms), heartbeat);
    expectBeatsThenAnswers(program);

    // 0.3 s begun 0.1 s into the second: the heartbeat comes at 1.3 s.
    stopFor(program, 100ms, 300ms);
    EXPECT_EQ(program.line(700ms), std::nullopt);
    EXPECT_EQ(program.line(400ms), heartbeat);
    EXPECT_EQ(program.line(800ms), std::nullopt);
    EXPECT_EQ(program.line(400ms), heartbeat);

    // Past the second's end, begun 0.2 s into it: the heartbeat comes
    // 0.8 s after SIGCONT.
    std::this_thread::sleep_for(200ms);
    program.send(SIGSTOP);
    EXPECT_EQ(program.line(1500ms), std::nullopt);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(600ms), std::nullopt);
    EXPECT_EQ(program.line(400ms), heartbeat);
    EXPECT_EQ(program.line(800ms), std::nullopt);
    EXPECT_EQ(program.line(400ms), heartbeat);
    EXPECT_TRUE(program.running());
    EXPECT_LT(program.cpuTime(), 100ms);
}

// How late each of the next beats comes, as read, against a schedule a
// second apart from the first: the earliest of a few shows the schedule,
// since a beat is read late, never early, when the machine is busy. A
// stop of the given length comes after the given beat, if any.
std::vector<Clock::duration> latenessOfBeats(Program &program, int beats, int stoppedAfter = 0,
                                             Clock::duration stop = {})
{
    std::vector<Clock::duration> lateness;
    if (program.line() != heartbeat)
        return lateness;
    const Clock::time_point first = Clock::now();
    for (int i = 1; i <= beats; ++i) {
        if (i == stoppedAfter + 1)
            stopFor(program, 200ms, stop);
        if (program.line() != heartbeat)
            break;
        lateness.push_back(Clock::now() - first - i * std::chrono::seconds(1));
    }
    return lateness;
}

// The earliest of the lateness of beats from and on, as many as given,
// counted from 1, in microseconds.
long long earliest(const std::vector<Clock::duration> &lateness, int from, int count)
{
    const auto begin = lateness.begin() + (from - 1);
    return std::chrono::duration_cast<std::chrono::microseconds>(*std::min_element(begin, begin + count))
        .count();
}

// A heartbeat that a stop of 50 ms makes late keeps the schedule: the
// beats after it are back on time, where a schedule started anew from it,
// or from the end of each pause, would put them 50 ms late or more.
TEST(Signals, DelaysUnderATenthOfASecondDoNotAddUp)
{
    Program program(Output::pipe);
    const std::vector<Clock::duration> lateness = latenessOfBeats(program, 6, 3, 50ms);
    ASSERT_EQ(lateness.size(), 6u);
    EXPECT_LT(earliest(lateness, 5, 2) - earliest(lateness, 1, 3), 25'000);
}

// What a parent leaves, with a name for the test of it.
struct Leaving {
    const char *name;
    Leaves leaves;
};

class Drift : public testing::TestWithParam<Leaving> {};

// Twenty seconds of heartbeats keep to a schedule a second apart: the
// delays of waking do not add up, as they would if each pause started
// when the one before had ended, by about 1 ms a beat, since the kernel
// lets the wait end up to 0.1% of its length late. Past 2^31 s a 32-bit
// time_t makes clock_gettime fail with EOVERFLOW.
TEST_P(Drift, StaysUnderAMillisecondOverTwentyBeats)
{
    const Leaves leaves = GetParam().leaves;
    if (has(leaves, Leaves::farClock) && !succeedsInAChild(moveClockFar))
        GTEST_SKIP() << "no time namespace can be made here";
    Program program(Output::pipe, leaves);
    const std::vector<Clock::duration> lateness = latenessOfBeats(program, 20);
    ASSERT_EQ(lateness.size(), 20u);
    EXPECT_LT(std::abs(earliest(lateness, 16, 5) - earliest(lateness, 1, 5)), 1000);
}

INSTANTIATE_TEST_SUITE_P(SignalsLong, Drift,
                         testing::Values(Leaving{"Now", Leaves::nothingElse},
                                         Leaving{"Past32BitClock", Leaves::farClock}),
                         [](const testing::TestParamInfo<Leaving> &info) { return info.param.name; });

TEST(Signals, MonotonicClockPast32BitsKeepsTheSecond)
{
    // A 32-bit time_t would make clock_gettime fail with EOVERFLOW there.
    if (!succeedsInAChild(moveClockFar))
        GTEST_SKIP() << "no time namespace can be made here";
    Program program(Output::pipe, Leaves::farClock);
    ASSERT_EQ(program.line(), heartbeat);
    expectBeatsASecondApart(program, 2);
    expectAnsweredAtOnce(program, bothAnswers[0]);
}

// With no descriptor left to it, it pauses as before, since its wait needs
// none: a heartbeat a second, and both signals answered.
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

// A timer slack left by its parent would make each wait end that much
// later, so that beats come late and the schedule starts again from them.
TEST(Signals, InheritedTimerSlackDoesNotStretchTheSecond)
{
    Program program(Output::pipe, Leaves::timerSlack);
    ASSERT_EQ(program.line(), heartbeat);
    const Clock::time_point first = Clock::now();
    constexpr int beats = 3;
    for (int i = 1; i <= beats; ++i)
        ASSERT_EQ(program.line(), heartbeat) << "beat " << i;
    EXPECT_LT(Clock::now() - first, beats * 1s + 100ms);
}

// A call it cannot do without, refused: the lines it writes before, and
// the one on standard error that names the call and its error.
struct Refused {
    const char *call;
    Leaves leaves;
    std::string output;
    std::string error;
};

// It ends with status 1 after that line, and writes nothing after it.
void expectEndedWithOneLine(const Refused &c)
{
    SCOPED_TRACE(c.call);
    Program program(Output::pipe, c.leaves);
    const std::optional<int> status = program.ended();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    std::string output = program.rest();
    output.erase(0, output.find_first_not_of('x')); // what filled it
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(program.errors(), c.error);
}

TEST(Signals, RefusedCallsEndItWithOneLine)
{
    if (!succeedsInAChild(sigprocmaskIsRefused))
        GTEST_SKIP() << noFilter;
    const Refused cases[] = {
        {"sigprocmask", Leaves::sigprocmaskRefused, "", "signals: sigprocmask: Operation not permitted\n"},
        {"pselect", Leaves::pselectRefused, heartbeat + "\n", "signals: pselect: Operation not permitted\n"},
        // Its first heartbeat finds no room, and neither wait for room
        // works: no heartbeat, since the pipe is full.
        {"poll and pselect", Leaves::fullOutput | Leaves::pollRefused | Leaves::pselectRefused, "",
         "signals: pselect: Operation not permitted\n"},
    };
    for (const Refused &c : cases)
        expectEndedWithOneLine(c);
}

// The C library reads the clock without a system call, which no filter
// sees: a library preloaded in front of it refuses it instead.
TEST(Signals, RefusedClockEndsItWithOneLine)
{
    expectEndedWithOneLine({"clock_gettime", Leaves::clockRefused, heartbeat + "\n",
                            "signals: clock_gettime: Value too large for defined data type\n"});
}

} // namespace
