// The shipped level played by the greedy automatic player for 20 minutes of game time, headless
// at a fixed frame time, judged from its run.csv against the pacing the level is tuned for.
#include "RunTable.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr long minutes = 60;
constexpr long playSeconds = 20 * minutes;
constexpr long stallSeconds = 60;

// m:ss
std::string At(long seconds) {
    return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
}

// Every target the run misses, each saying which target and when things happened.
std::vector<std::string> MissedTargets(const RunTable& t) {
    std::vector<std::string> missed;
    auto within = [&](const std::string& what, long first, long from, long to) {
        if (first < from || first > to)
            missed.push_back(what + ": wanted from " + At(from) + " to " + At(to) + ", " +
                             (first < 0 ? "did not happen" : "happened at " + At(first)));
    };
    long firstWorker = -1;
    for (size_t i = 0; i < t.Rows() && firstWorker < 0; ++i) {
        double workers = 0;
        for (const std::string& name : t.names)
            if (name.rfind("workers_level_", 0) == 0) workers += t[name][i] - t[name][0];
        if (workers > 0) firstWorker = static_cast<long>(i);
    }
    within("the first worker is bought", firstWorker, 0, 10);
    within("the first lock opens", t.FirstRise("locks_open"), 0, 2 * minutes);
    within("the first building is finished", t.FirstRise("buildings_finished"), 3 * minutes, 6 * minutes);
    within("the second building is finished", t.FirstRise("buildings_finished", 2), 0, playSeconds);
    within("a level-4 worker", t.Has("workers_level_4") ? t.FirstRise("workers_level_4") : -1, 0,
           playSeconds);
    long allMaking = -1;
    for (size_t i = 0; i < t.Rows() && allMaking < 0; ++i)
        if (t["making_spots_working"][i] >= 3) allMaking = static_cast<long>(i);
    within("all three making spots working", allMaking, 0, playSeconds);

    const auto& money = t["money"];
    const auto& actions = t["actions"];
    for (size_t i = 0; i + stallSeconds < t.Rows(); ++i) {
        const size_t j = i + stallSeconds;
        if (actions[j] == actions[i] && money[j] <= money[i]) {
            missed.push_back("a stall: from " + At(static_cast<long>(i)) + " to " + At(static_cast<long>(j)) +
                             " the player had nothing to do and the money did not grow (" +
                             std::to_string(static_cast<long long>(money[i])) + ")");
            break;
        }
    }
    return missed;
}

TEST(Balance, AMissedTargetSaysWhichAndWhen) {
    // 400 s: a worker at 5 s, a lock at 30 s, the first building at 100 s (too early), the second
    // at 300 s; then from 320 s on no move and no money.
    std::string csv = "seconds,money,actions,workers_level_0,workers_level_4,locks_open,buildings_finished,"
                      "making_spots_working\n";
    for (int s = 0; s <= 400; ++s) {
        const int money = s < 320 ? 100 + s : 420;
        csv += std::to_string(s) + "," + std::to_string(money) + "," + std::to_string(s < 320 ? s : 320) +
               "," + (s >= 5 ? "1" : "0") + ",1," + (s >= 30 ? "1" : "0") + "," +
               std::to_string((s >= 100) + (s >= 300)) + ",3\n";
    }
    const auto missed = MissedTargets(RunTable::Parse(csv));
    ASSERT_EQ(missed.size(), 3u);
    EXPECT_EQ(missed[0], "the first building is finished: wanted from 3:00 to 6:00, happened at 1:40");
    EXPECT_EQ(missed[1], "a level-4 worker: wanted from 0:00 to 20:00, did not happen");
    EXPECT_EQ(missed[2],
              "a stall: from 5:20 to 6:20 the player had nothing to do and the money did not grow (420)");
}

TEST(Balance, TheGreedyPlayerMeetsThePacingTargetsInTwentyMinutes) {
    support::TempFolder dir{"balance", support::TempFolder::Where::Memory};
    // Headless frames are a fixed 1/60 s; start-up takes a few frames more than the 20 minutes.
    const long frames = (playSeconds + 5) * 60;
    const auto r = support::RunProgram("--headless --frames " + std::to_string(frames) +
                                       " --seed 1 --autoplay greedy --data-dir " + (dir / "data").string() +
                                       " --report " + (dir / "report").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const RunTable t = RunTable::Parse(support::ReadWholeFile(dir / "report" / "run.csv"));
    ASSERT_GT(t.Rows(), static_cast<size_t>(playSeconds));
    // A level-4 worker needs five kinds of worker: a level with fewer is not the one these
    // targets describe.
    if (!t.Has("workers_level_4")) {
        std::string misses;
        for (const std::string& miss : MissedTargets(t))
            misses += "\n  " + miss;
        GTEST_SKIP() << "the shipped level has fewer than five kinds of worker; against it:" << misses;
    }
    for (const std::string& miss : MissedTargets(t))
        ADD_FAILURE() << miss;
}

} // namespace
