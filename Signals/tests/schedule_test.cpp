// Its heartbeats keep to the second, with a timer or without one, and when
// the calls of the pause fail.
#include "pause_paths.h"
#include "program.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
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

// The pause keeps its second as a timer does: a heartbeat at once, then
// once a second; each signal answered with its own line and a heartbeat at
// once, the next one a second after that; a short stop leaves the rest of
// the second to wait, and SIGCONT after a stop past its end brings one at
// once, the next one a second after that. None of it spins.
void expectBeatsOnTime(Program &program, bool timer)
{
    ASSERT_EQ(program.line(500ms), heartbeat);
    EXPECT_EQ(program.holdsTimer(), timer);
    expectBeatsThenAnswers(program);

    stopFor(program, 100ms, 100ms);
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

// Any other signal sent into the pause ends the program at once.
void expectEndedAtOnceBy(Program &program, int sig)
{
    std::this_thread::sleep_for(200ms); // into the pause
    program.send(sig);
    const std::optional<int> status = program.ended(300ms);
    ASSERT_TRUE(status.has_value()) << sig;
    EXPECT_TRUE(WIFSIGNALED(*status)) << sig;
    EXPECT_EQ(WTERMSIG(*status), sig);
}

// With sigprocmask refused it can neither block the signals it answers nor
// read the mask its parent left, so it pauses with every signal let
// through: it still beats once a second and answers both signals at once,
// and every other signal ends it at once, whatever its stack held.
TEST(Signals, SigprocmaskRefusedStillBeatsAndAnswersAndOtherSignalsEndIt)
{
    if (!succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    {
        Program program(Output::pipe, Leaves::sigprocmaskRefused);
        ASSERT_EQ(program.line(), heartbeat);
        expectBeatsThenAnswers(program);
        expectEndedAtOnceBy(program, SIGUSR1);
    }
    for (int sig : {SIGTERM, SIGHUP, SIGUSR2, SIGALRM, SIGUSR1, SIGTERM}) {
        Program program(Output::pipe, Leaves::sigprocmaskRefused);
        ASSERT_EQ(program.line(), heartbeat);
        expectEndedAtOnceBy(program, sig);
    }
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
    if (refusesCalls(leaves) && !succeedsInAChild(timerIsRefused))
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
    if (refusesCalls(leaves) && !succeedsInAChild(timerIsRefused))
        GTEST_SKIP() << noFilter;
    ScratchDirectory dir;
    Program program(Output::pipe, dir.path, {}, leaves);
    ASSERT_EQ(program.line(), heartbeat);
    const long woken = program.wakeUps();
    expectBeatsThenAnswers(program);

    stopFor(program, 200ms, 300ms);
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

} // namespace
