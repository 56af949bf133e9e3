/*
 * Exercises Syncer's static counting per id: each wait(id) adds one pending task, and
 * isFinished(id) answers true only on the call that finishes that id's last pending task. Calls
 * beyond that, and calls on an id with nothing pending, answer false and leave nothing owed.
 */
#include <gtest/gtest.h>

#include "com/tesmarok/Syncer.h"

using com::tesmarok::Syncer;

namespace {
// One step of a run: wait on an id, or finish one task of it and expect an answer.
struct Step {
    char op;  // 'w' wait, 'f' isFinished
    uint32_t id;
    bool answer;
};
}  // namespace

TEST(Syncer, CountingRuns) {
    struct Run {
        const char* name;
        std::vector<Step> steps;
    };
    // The runs share Syncer's static counts, so each one leaves every id it touches with nothing
    // pending; the last run's finish of id 0 answers false only because the earlier runs on id 0
    // ended at rest.
    const std::vector<Run> runs = {
        {"three tasks, then one too many",
         {{'w', 0, false},
          {'w', 0, false},
          {'w', 0, false},
          {'f', 0, false},
          {'f', 0, false},
          {'f', 0, true},
          {'f', 0, false}}},
        {"finishing an id never waited on", {{'f', 7, false}, {'w', 7, false}, {'f', 7, true}}},
        {"a finished id starts a new batch", {{'w', 0, false}, {'f', 0, true}, {'w', 0, false}, {'f', 0, true}}},
        {"ids are independent", {{'w', 1, false}, {'w', 2, false}, {'f', 2, true}, {'f', 2, false}, {'f', 1, true}}},
        {"the largest id",
         {{'w', 4294967295u, false},
          {'w', 4294967295u, false},
          {'f', 4294967295u, false},
          {'f', 0, false},
          {'f', 4294967295u, true}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        for (size_t i = 0; i < run.steps.size(); ++i) {
            const Step& s = run.steps[i];
            SCOPED_TRACE(i);
            if (s.op == 'w')
                Syncer::wait(s.id);
            else
                EXPECT_EQ(Syncer::isFinished(s.id), s.answer);
        }
    }
}

TEST(Syncer, InterleavedBatchesFinishInAnyOrder) {
    // Four tasks on id 0 and one on id 9: id 9 answers true on its first finish and false on the
    // extra one, while id 0 answers true only on its fourth.
    for (int i = 0; i < 4; ++i) Syncer::wait(0);
    Syncer::wait(9);
    std::vector<bool> answers;
    answers.push_back(Syncer::isFinished(0));
    answers.push_back(Syncer::isFinished(9));
    answers.push_back(Syncer::isFinished(0));
    answers.push_back(Syncer::isFinished(0));
    answers.push_back(Syncer::isFinished(9));
    answers.push_back(Syncer::isFinished(0));
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false, false, false, true}));
}
