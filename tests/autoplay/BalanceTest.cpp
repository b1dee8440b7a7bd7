// The shipped level played by the greedy automatic player for two hours of game time, headless
// at a fixed frame time, judged from its run.csv against the pacing the level is tuned for.
#include "RunTable.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr long minutes = 60;
constexpr long playSeconds = 20 * minutes; // the opening's targets are met within it
constexpr long stallSeconds = 60;
// The shipped level's bound on free workers (10), its 35 slots and 11 carrying posts.
constexpr double boundAndSlots = 10 + 35 + 2 * 11;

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

// The seconds at which something new showed: a lock or an area opened, a worker of a level
// never seen before, a building kind first seen.
std::vector<long> NewThings(const RunTable& t) {
    std::vector<long> at;
    int topLevel = -1;
    for (size_t i = 0; i < t.Rows(); ++i) {
        bool fresh = false;
        for (const char* column : {"locks_open", "areas_open", "building_kinds_seen"})
            fresh = fresh || (i > 0 && t.Has(column) && t[column][i] > t[column][i - 1]);
        for (int level = topLevel + 1; t.Has("workers_level_" + std::to_string(level)); ++level)
            if (t["workers_level_" + std::to_string(level)][i] > 0) {
                fresh = fresh || i > 0;
                topLevel = level;
            }
        if (fresh) at.push_back(static_cast<long>(i));
    }
    return at;
}

// The targets of a long game: something new at most `gap` apart up to `until` and once after it;
// from `calm` on, at most a fifth of the seconds with a balance above ten times the cheapest
// price shown; the income upgrade bought five times by `incomeBy` (none: not judged).
std::vector<std::string> MissedLongTargets(const RunTable& t, long gap, long until, long calm,
                                           long incomeBy) {
    std::vector<std::string> missed;
    const std::vector<long> news = NewThings(t);
    long previous = 0;
    for (long at : news) {
        if (at > until) break;
        if (at - previous > gap) {
            missed.push_back("nothing new from " + At(previous) + " to " + At(at));
            break;
        }
        previous = at;
    }
    if (news.empty() || news.back() <= until) {
        missed.push_back("nothing new after " + At(until) +
                         (news.empty() ? "" : ", the last at " + At(news.back())));
    } else if (until - previous > gap) {
        missed.push_back("nothing new from " + At(previous) + " to " + At(until));
    }

    long rich = 0;
    long judged = 0;
    for (size_t i = static_cast<size_t>(calm); i < t.Rows(); ++i) {
        double cheapest = -1;
        for (const char* price : {"worker_price", "income_price", "next_lock_price"}) {
            const double p = t[price][i];
            if (p >= 0 && (cheapest < 0 || p < cheapest)) cheapest = p;
        }
        ++judged;
        rich += cheapest >= 0 && t["money"][i] > 10 * cheapest ? 1 : 0;
    }
    if (judged > 0 && rich * 5 > judged)
        missed.push_back("money does not matter: " + std::to_string(rich) + " of " + std::to_string(judged) +
                         " seconds from " + At(calm) + " on had over ten times the cheapest price");
    if (incomeBy >= 0) {
        const long fifth = t.FirstRise("income_level", 5);
        if (fifth < 0 || fifth > incomeBy)
            missed.push_back("income level 5: wanted by " + At(incomeBy) + ", " +
                             (fifth < 0 ? "not reached" : "reached at " + At(fifth)));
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

TEST(Balance, ALongGameMissSaysWhichAndWhen) {
    // 100 s with news at 10 s (a lock), 20 s (a level-1 worker) and 70 s (a building kind);
    // rich from 50 s on; the income upgrade bought five times at 90 s.
    std::string csv = "seconds,money,worker_price,income_price,next_lock_price,income_level,locks_open,"
                      "areas_open,building_kinds_seen,workers_level_0,workers_level_1\n";
    for (int s = 0; s < 100; ++s)
        csv += std::to_string(s) + "," + (s >= 50 ? "5000" : "50") + ",100,200,-1," + (s >= 90 ? "5" : "0") +
               "," + (s >= 10 ? "1" : "0") + ",1," + (s >= 70 ? "2" : "1") + ",1," + (s >= 20 ? "1" : "0") +
               "\n";
    const RunTable t = RunTable::Parse(csv);
    EXPECT_EQ(NewThings(t), (std::vector<long>{10, 20, 70}));
    const auto missed = MissedLongTargets(t, 30, 60, 30, 80);
    ASSERT_EQ(missed.size(), 3u);
    EXPECT_EQ(missed[0], "nothing new from 0:20 to 1:00");
    EXPECT_EQ(missed[1],
              "money does not matter: 50 of 70 seconds from 0:30 on had over ten times the cheapest price");
    EXPECT_EQ(missed[2], "income level 5: wanted by 1:20, reached at 1:30");
    EXPECT_TRUE(MissedLongTargets(t, 60, 60, 100, 95).empty());
}

// The shipped level played headless at seed 1 for `seconds` of game time, its run.csv read back.
RunTable Play(const std::string& player, long seconds) {
    support::TempFolder dir{"balance", support::TempFolder::Where::Memory};
    // Headless frames are a fixed 1/60 s; start-up takes a few frames more.
    const long frames = (seconds + 5) * 60;
    const auto r = support::RunProgram("--headless --mute --frames " + std::to_string(frames) +
                                       " --seed 1 --autoplay " + player + " --data-dir " +
                                       (dir / "data").string() + " --report " + (dir / "report").string());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    RunTable t = RunTable::Parse(support::ReadWholeFile(dir / "report" / "run.csv"));
    EXPECT_GT(t.Rows(), static_cast<size_t>(seconds));
    return t;
}

// Two hours of the greedy player: the opening's pacing, then a next goal at every stage.
TEST(Balance, TheGreedyPlayerMeetsThePacingTargetsOverTwoHours) {
    const RunTable t = Play("greedy", 120 * minutes);
    if (!t.Has("workers_level_4")) GTEST_SKIP() << "the shipped level has fewer than five kinds of worker";
    for (const std::string& miss : MissedTargets(t))
        ADD_FAILURE() << miss;
    // Something new (a lock, a worker level, a site's next kind) comes at least every five minutes.
    for (const std::string& miss : MissedLongTargets(t, 5 * minutes, 90 * minutes, 5 * minutes, 30 * minutes))
        ADD_FAILURE() << miss;
    // Workers are bound: the merge area's free ones, every slot, and the two carriers a post is
    // given at most.
    const auto& live = t["workers_live"];
    EXPECT_LE(*std::max_element(live.begin(), live.end()), boundAndSlots);
}

} // namespace
