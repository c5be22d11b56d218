// Runs the built signals program and sends it real signals: its answers,
// the signals it leaves alone, stops, and its terminal.
#include "program.h"

#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Signals, BeatsOnceASecond)
{
    // The first heartbeat follows start-up rather than a pause, so it is read apart from the three
    // whose spacing counts.
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    expectBeatsASecondApart(program, 3);
}

// With standard input closed, beats come a second apart, and each signal
// is answered at once.
TEST(Signals, BeatsAndAnswersWithStandardInputClosed)
{
    Program program(Output::pipe, Leaves::closedInput);
    ASSERT_EQ(program.line(), heartbeat);
    expectBeatsASecondApart(program, 2);
    for (const Answer &answer : bothAnswers)
        expectAnsweredAtOnce(program, answer);
    EXPECT_TRUE(program.running());
}

TEST(Signals, AnswersInterruptAndQuitAndCarriesOn)
{
    for (const Answer &answer : bothAnswers) {
        // Each signal gets a fresh program, so neither answer depends on the other having been
        // handled before. The heartbeat read last in the round is the one after the beat that
        // follows the answer at once.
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
    // A handler that falls back to the default action after one delivery would pass the first
    // round and let the second SIGINT end the program. Waiting for each answer before sending
    // again keeps the ten signals from merging.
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
    // Heartbeats are read but not counted, so when signals have merged the total stays below 200
    // and the loop ends when no line comes by the deadline. All reads share that one deadline.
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
    // The child inherits this limit, so a dump is not suppressed merely because the test was
    // started with a core limit of zero. Raising the hard limit takes privilege where it is lower,
    // and the assertion then ends the test.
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
        // A wait status that names the signal shows the default action at work; a handler that
        // called exit would give an ordinary exit status instead.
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
    // The silence outlasts the one-second beat, so a program that was still running would have
    // printed by then.
    EXPECT_EQ(program.line(1500ms), std::nullopt);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(), heartbeat);
    EXPECT_TRUE(program.running());
}

TEST(Signals, AnswersKeysTypedOnItsTerminal)
{
    Program program(Output::terminal);
    ASSERT_EQ(program.line(), heartbeat);
    // In cooked mode the line discipline turns this byte into SIGINT for the terminal's foreground
    // group, so no signal is sent by PID here.
    program.type("\x03"); // Ctrl+C
    EXPECT_EQ(nextAnswer(program), interruptAnswer);
    program.type("\x1c"); // Ctrl+Backslash
    EXPECT_EQ(nextAnswer(program), quitAnswer);
    EXPECT_TRUE(program.running());
}

// One answer a pause: SIGQUIT, held while SIGINT is answered, waits for
// the pause after the heartbeat that follows that answer.
TEST(Signals, InterruptSentBeforeQuitIsAnsweredFirst)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(20ms); // into the pause
        program.send(SIGINT);
        program.send(SIGQUIT);
        for (const std::string &expected : {interruptAnswer, heartbeat, quitAnswer, heartbeat})
            ASSERT_EQ(program.line(), expected) << "round " << i;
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
        // Only signals of the same number merge, so both answers are due. Two equal lines fail the
        // check below.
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
    // Waiting 1.5 s reaches past the end of the one-second pause.
    EXPECT_EQ(program.ended(1500ms), std::nullopt);
}

TEST(Signals, AnswersSignalsItsParentLeftBlocked)
{
    // The signal mask survives exec, so the program starts with these three blocked.
    Program program(Output::pipe, fs::temp_directory_path(), {SIGINT, SIGQUIT, SIGTERM});
    expectAnsweredWhileTermIsKept(program);
}

TEST(Signals, AnswersSignalsItsParentLeftIgnored)
{
    // Ignored signals stay ignored across exec, unlike handlers, which are reset.
    Program program(Output::pipe, Leaves::ignoredSignals);
    expectAnsweredWhileTermIsKept(program);
}

// After SIGCONT the pause goes on for the 0.8 s it had left.
TEST(Signals, TerminalStopPausesItAndContinueBeatsOnceItsSecondIsOver)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    std::this_thread::sleep_for(200ms); // into the pause
    program.send(SIGTSTP);
    EXPECT_EQ(program.line(1500ms), std::nullopt);
    program.send(SIGCONT);
    EXPECT_EQ(program.line(600ms), std::nullopt);
    EXPECT_EQ(program.line(400ms), heartbeat);
    EXPECT_TRUE(program.running());
}

TEST(Signals, ClosedReaderEndsItBySigpipe)
{
    Program program(Output::pipe);
    ASSERT_EQ(program.line(), heartbeat);
    program.closeOutput();
    // Closing the reader sends nothing by itself: SIGPIPE comes with the next write, which may be
    // a second away.
    const std::optional<int> status = program.ended(3s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGPIPE);
}

} // namespace
