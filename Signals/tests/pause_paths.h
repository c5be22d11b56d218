// The ways the program's pause can wait, as a table for the tests that
// must hold on each of them: each way sets and restores the signal mask
// its own way, so a slip in one shows on its path alone.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "filters.h"
#include "leaves.h"
#include "program.h"

// What a parent leaves, with a name for the test of it.
struct Leaving {
    const char *name;
    Leaves leaves;
};

inline void PrintTo(const Leaving &leaving, std::ostream *out)
{
    *out << leaving.name;
}

inline std::string nameOf(const testing::TestParamInfo<Leaving> &info)
{
    return info.param.name;
}

// Each refusal takes one wait away and leaves the pause the next: the
// timer's ppoll with the signals let through; sigtimedwait with them held;
// pselect with them let through; nanosleep with the mask set around it;
// sigsuspend, with no heartbeat but after an answer. The timer goes by
// refusing timerfd_create, not ppoll, which is also poll on some targets
// and so the wait for room. Refusing pselect takes away the wait for
// room's second try, for when poll fails, as well.
inline const Leaving pausePaths[] = {
    {"Timer", Leaves::nothingElse},
    {"Sigtimedwait", Leaves::timerRefused},
    {"Pselect", Leaves::timerRefused | Leaves::sigtimedwaitRefused},
    {"Nanosleep", Leaves::timerRefused | Leaves::sigtimedwaitRefused | Leaves::pselectRefused},
    {"Sigsuspend",
     Leaves::timerRefused | Leaves::sigtimedwaitRefused | Leaves::pselectRefused | Leaves::sleepRefused},
};

// A test that runs on each pause path, skipped on those that need a
// filter where none can be installed.
class OnEachPause : public testing::TestWithParam<Leaving> {
protected:
    void SetUp() override
    {
        if (refusesCalls(path()) && !succeedsInAChild(timerIsRefused))
            GTEST_SKIP() << noFilter;
    }

    // What the parent leaves for the pause to take this path.
    static Leaves path() { return GetParam().leaves; }
};
