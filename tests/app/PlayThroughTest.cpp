// Whole games of the built program played from replays: what the saved record says against what
// the live world shows, within one process and across two.
#include "GamePlay.h"
#include "support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace play;
using Workers = std::vector<std::pair<int, int>>;

// The record the game reads, holding nothing but a balance: enough for every purchase here.
constexpr const char* moneyRecord = R"({"money":1000})";

class PlayThrough : public ::testing::Test {
protected:
    support::TempFolder dir{"play"};
    Game game{dir.Path()};

    // A run without input: where the buttons and work spots are.
    UiDump Look() {
        Game::Result look = game.Play({}, 40);
        EXPECT_EQ(look.run.exitCode, 0) << look.run.out;
        return look.start;
    }

    // The live workers, from the dump and the scene, against the record's list.
    static void ExpectRecordHoldsTheLiveWorkers(const Game::Result& r) {
        EXPECT_EQ(r.exit.Workers(), SavedWorkers(r.record)) << r.record.dump();
        EXPECT_EQ(ActiveWorkerCount(r.state), static_cast<int>(r.exit.characters.size()));
        // The slots the spots hold are the workers the record seats there.
        for (const Json& spot : r.exit.workSpots) {
            const int ID = spot["ID"];
            int saved = 0;
            for (const auto& [level, spotID] : SavedWorkers(r.record))
                saved += spotID == ID ? 1 : 0;
            int slots = 0;
            for (const auto& [object, component] : ObjectsWithComponent(r.state, "WorkSpotComponent"))
                if ((*component)["ID"] == ID)
                    slots = static_cast<int>((*component)["characterWorkingSpots"].size());
            EXPECT_EQ(slots - spot["freeSlots"].get<int>() - spot["lockedSlots"].get<int>(), saved)
                << "work spot " << ID << ": " << r.record.dump();
        }
    }
};

Pixel At(const Json* line) {
    EXPECT_NE(line, nullptr);
    return line ? Middle(*line) : Pixel{};
}

TEST_F(PlayThrough, ThreeBoughtWorkersADragMergeAFourthAndTheMergeButton) {
    game.startRecord = moneyRecord;
    const UiDump look = Look();
    const Pixel add = At(look.Named("AddWorkerButton")), mergeButton = At(look.Named("MergeButton"));

    Script script;
    script.Tap(0, add).Tap(20, add).Tap(40, add);
    const Game::Result bought = game.Play(script, 200);
    ASSERT_EQ(bought.run.exitCode, 0) << bought.run.out;
    ASSERT_EQ(bought.exit.characters.size(), 3u) << bought.run.out;
    // The shipped price line: 100, then each price 15% more than the one before, truncated.
    EXPECT_EQ(bought.record["money"], 1000 - 100 - 115 - 132);
    EXPECT_EQ(bought.record["humanLevel"], 3);
    EXPECT_EQ(SavedWorkers(bought.record), (Workers{{0, -1}, {0, -1}, {0, -1}}));
    EXPECT_EQ(bought.exit.Named("MergeButton")->at("interactable"), true);

    // The third onto the second: one level-1 worker where the second stood.
    script.Drag(200, Middle(bought.exit.characters[2]), Middle(bought.exit.characters[1]));
    const Game::Result dragged = game.Play(script, 300);
    ASSERT_EQ(dragged.run.exitCode, 0) << dragged.run.out;
    EXPECT_EQ(SavedWorkers(dragged.record), (Workers{{0, -1}, {1, -1}}));
    ExpectRecordHoldsTheLiveWorkers(dragged);
    EXPECT_EQ(dragged.exit.Named("MergeButton")->at("interactable"), false); // no pair left

    // A fourth, and once it has landed the button merges it with the first.
    script.Tap(300, add).Tap(450, mergeButton);
    const Game::Result merged = game.Play(script, 600);
    ASSERT_EQ(merged.run.exitCode, 0) << merged.run.out;
    EXPECT_EQ(merged.record["money"], 1000 - 100 - 115 - 132 - 151);
    EXPECT_EQ(merged.record["humanLevel"], 4);
    EXPECT_EQ(SavedWorkers(merged.record), (Workers{{1, -1}, {1, -1}}));
    ExpectRecordHoldsTheLiveWorkers(merged);
    EXPECT_EQ(merged.exit.Named("MergeButton")->at("interactable"), true); // the level-1 pair
}

// One way to merge, played in stages: each stage adds input at its frame, seeing where the workers
// stood when the stage before it ended.
struct MergeCase {
    const char* name;
    int workers; // bought first
    std::vector<std::function<void(Script&, long frame, const UiDump& now, const UiDump& look)>> stages;
    std::function<Workers(int wood, int build)> expected;
};

Pixel SpotOf(const UiDump& dump, const char* kind) {
    return At(dump.Spot(kind));
}

TEST_F(PlayThrough, AfterEveryKindOfMergeTheRecordHoldsTheLiveWorkers) {
    const std::vector<MergeCase> cases = {
        {"a drop on a free worker",
         2,
         {[](Script& s, long f, const UiDump& now, const UiDump&) {
             s.Drag(f, Middle(now.characters[1]), Middle(now.characters[0]));
         }},
         [](int, int) {
             return Workers{{1, -1}};
         }},
        {"a drop on a working worker",
         2,
         {[](Script& s, long f, const UiDump& now, const UiDump& look) {
              s.Drag(f, Middle(now.characters[0]), SpotOf(look, "wood"));
          },
          [](Script& s, long f, const UiDump& now, const UiDump&) {
              s.Drag(f, Middle(now.characters[1]), Middle(now.characters[0]));
          }},
         [](int wood, int) {
             return Workers{{1, wood}};
         }},
        {"a drop on a full work spot with a worker of the kind",
         3,
         {[](Script& s, long f, const UiDump& now, const UiDump& look) {
              // The tree spot's two open slots: the third is behind a lock.
              s.Drag(f, Middle(now.characters[0]), SpotOf(look, "wood"));
              s.Drag(f + 30, Middle(now.characters[1]), SpotOf(look, "wood"));
          },
          [](Script& s, long f, const UiDump& now, const UiDump& look) {
              s.Drag(f, Middle(now.characters[2]), SpotOf(look, "wood"));
          }},
         [](int wood, int) {
             return Workers{{0, wood}, {1, wood}};
         }},
        {"the merge button beside a worker at work",
         3,
         {[](Script& s, long f, const UiDump& now, const UiDump& look) {
             s.Drag(f, Middle(now.characters[0]), SpotOf(look, "wood"));
             s.Tap(f + 40, At(look.Named("MergeButton")));
         }},
         [](int wood, int) {
             return Workers{{0, wood}, {1, -1}};
         }},
    };
    game.startRecord = moneyRecord;
    const UiDump look = Look();
    ASSERT_TRUE(look.Spot("wood") && look.Spot("build")) << "the shipped level has a wood and a build spot";
    const int wood = (*look.Spot("wood"))["ID"], build = (*look.Spot("build"))["ID"];
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        for (int n = 0; n < c.workers; ++n)
            script.Tap(20 * n, At(look.Named("AddWorkerButton")));
        long frame = 200;
        Game::Result now = game.Play(script, frame);
        ASSERT_EQ(now.exit.characters.size(), static_cast<size_t>(c.workers)) << now.run.out;
        for (const auto& stage : c.stages) {
            stage(script, frame, now.exit, look);
            frame += 150;
            now = game.Play(script, frame);
            ASSERT_EQ(now.run.exitCode, 0) << now.run.out;
        }
        EXPECT_EQ(SavedWorkers(now.record), c.expected(wood, build));
        ExpectRecordHoldsTheLiveWorkers(now);
    }
}

TEST_F(PlayThrough, APlayedGameComesBackAsItWasLeftInTheNextProcess) {
    // A chopper, a carrier and a builder raise parts; the balance pays for income and the rock.
    game.startRecord = R"({"money":2000})";
    const UiDump look = Look();
    const Json* rock = look.Spot("rock");
    ASSERT_TRUE(rock && (*rock)["locked"] == true) << "the shipped level has a locked rock spot";
    const int lockID = (*rock)["ID"];
    const Pixel add = At(look.Named("AddWorkerButton"));

    Script script;
    script.Tap(0, add).Tap(20, add).Tap(40, add);
    const Game::Result bought = game.Play(script, 170);
    ASSERT_EQ(bought.exit.characters.size(), 3u) << bought.run.out;
    script.Drag(170, Middle(bought.exit.characters[0]), SpotOf(look, "wood"))
        .Drag(200, Middle(bought.exit.characters[1]), SpotOf(look, "carry"))
        .Drag(230, Middle(bought.exit.characters[2]), SpotOf(look, "build"))
        .Tap(2000, At(look.Named("IncomeButton")))
        .Tap(2030, Middle(*rock));
    const Game::Result first = game.Play(script, 2400);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.out;
    const Json& record = first.record;
    EXPECT_EQ(record["humanLevel"], 3);
    EXPECT_EQ(record["incomeLevel"], 1);
    bool rockSavedOpen = false;
    for (const Json& e : record["workingSpotLockData"]["elements"])
        if (e["key"] == lockID) rockSavedOpen = e["value"] == false;
    EXPECT_TRUE(rockSavedOpen) << record.dump();
    EXPECT_EQ(first.exit.SpotWithID(lockID)->at("locked"), false);
    int partsBuilt = 0;
    for (const std::vector<bool>& building : SavedBuildingParts(record))
        for (bool part : building)
            partsBuilt += part ? 1 : 0;
    EXPECT_GT(partsBuilt, 0) << "parts were built: " << record.dump();
    ExpectRecordHoldsTheLiveWorkers(first);
    EXPECT_EQ(ShownBuildingParts(first.state), SavedBuildingParts(record));

    // The same input on a fresh folder ends in the same record.
    EXPECT_EQ(game.Play(script, 2400).record, record);

    // A second process on that folder, stopped just after start-up so nothing moves on.
    const Game::Result second = game.Continue(40);
    ASSERT_EQ(second.run.exitCode, 0) << second.run.out;
    EXPECT_EQ(second.record, record);
    EXPECT_EQ(second.start.Workers(), SavedWorkers(record));
    ASSERT_EQ(second.start.workSpots.size(), first.exit.workSpots.size());
    for (size_t n = 0; n < first.exit.workSpots.size(); ++n) {
        Json was = first.exit.workSpots[n], is = second.start.workSpots[n];
        was.erase("at");
        is.erase("at");
        EXPECT_EQ(is, was);
    }
    ExpectRecordHoldsTheLiveWorkers(second);
    EXPECT_EQ(LiveMoney(second.state), record["money"]);
    EXPECT_EQ(second.start.SpotWithID(lockID)->at("locked"), false);
    EXPECT_EQ(ShownBuildingParts(second.state), ShownBuildingParts(first.state));
}

} // namespace
