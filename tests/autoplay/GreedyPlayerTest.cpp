#include "autoplay/GreedyPlayer.h"
#include "production/MaterialType.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Kind = GreedyPlayer::Action::Kind;

// A screen as the dump shows it: the money, the two buttons, and what the test adds.
struct Screen {
    GameView view;

    explicit Screen(const char* money = "$ 250") {
        view.levels = 3;
        view.numberUnits = {"K", "M", ""};
        view.ui.push_back({"MoneyText", {0, 900, 260, 64}, false, money});
        view.ui.push_back({"MoneyPerSecText", {0, 860, 260, 30}, false, "$ 0.0 / s"});
        view.ui.push_back({"AddWorkerButton", {0, 0, 200, 80}, false, "Add Worker"});
        view.ui.push_back({"MergeButton", {300, 0, 200, 80}, false, "Merge"});
    }
    Screen& Income(const char* text) {
        view.ui[1].text = text;
        return *this;
    }
    Screen& CanBuy() {
        view.ui[2].interactable = true;
        return *this;
    }
    Screen& CanMerge() {
        view.ui[3].interactable = true;
        return *this;
    }
    Screen& Worker(int level, const char* state, glm::vec2 at, int spot = -1) {
        view.characters.push_back({level, state, at, spot});
        return *this;
    }
    Screen& Spot(int id, const char* kind, glm::vec2 at, int freeSlots, int working = 0,
                 bool locked = false) {
        ViewWorkSpot s;
        s.ID = id;
        s.kind = kind;
        s.screen = at;
        s.freeSlots = freeSlots;
        s.working = working;
        s.locked = locked;
        view.workSpots.push_back(s);
        return *this;
    }
    Screen& Lock(glm::vec2 at, long long price, const char* type = "Money") {
        view.locks.push_back({type, at, price, false, true, false});
        return *this;
    }
};

TEST(GreedyPlayer, PaysForALockItCanAffordBeforeAnythingElse) {
    GreedyPlayer p;
    Screen s("$ 600");
    s.CanBuy().CanMerge().Worker(0, "Free", {1, 1}).Spot(1, "wood", {50, 50}, 2).Lock({70, 80}, 500);
    auto a = p.Decide(s.view, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Tap);
    EXPECT_EQ(a->from, glm::vec2(70, 80));
}

TEST(GreedyPlayer, LeavesLocksItCannotPayAndThoseThatOpenByThemselves) {
    GreedyPlayer p;
    Screen s("$ 400");
    s.Lock({70, 80}, 500).Lock({10, 10}, 0, "OpenArea");
    EXPECT_FALSE(p.Decide(s.view, 0));
}

TEST(GreedyPlayer, PutsTheBestFreeWorkerOnTheSpotThatHelpsMost) {
    // A spot nobody works at comes first, making before carrying before building; among staffed
    // spots the making spot with fewer workers.
    const struct {
        const char* name;
        std::vector<std::tuple<int, const char*, int, int>> spots; // ID, kind, free slots, working
        int expected;
    } cases[] = {
        {"empty making spot over a staffed one", {{1, "wood", 1, 1}, {2, "rock", 1, 0}}, 2},
        {"empty carry post over a staffed making spot", {{1, "wood", 1, 1}, {2, "carry", 1, 0}}, 2},
        {"empty making spot over an empty build spot", {{5, "build", 1, 0}, {1, "wood", 2, 0}}, 1},
        {"empty build spot over a staffed one", {{1, "wood", 1, 1}, {5, "build", 1, 0}}, 5},
        {"the making spot with fewer workers", {{1, "wood", 1, 3}, {2, "rock", 1, 1}}, 2},
        {"no full or locked spot", {{1, "wood", 0, 2}, {2, "rock", 1, 0}, {3, "mining", 1, 0}}, 2},
    };
    for (const auto& c : cases) {
        GreedyPlayer p;
        Screen s;
        s.Worker(0, "Free", {1, 1}).Worker(1, "Free", {2, 2}).Worker(2, "Effect", {3, 3});
        for (auto [id, kind, freeSlots, working] : c.spots)
            s.Spot(id, kind, {10.0f * static_cast<float>(id), 100}, freeSlots, working, id == 3);
        auto a = p.Decide(s.view, 0);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->kind, Kind::Drag) << c.name;
        EXPECT_EQ(a->from, glm::vec2(2, 2)) << c.name << ": the highest free level";
        EXPECT_EQ(a->to, glm::vec2(10.0f * static_cast<float>(c.expected), 100)) << c.name;
    }
}

// A new material needs no word to the player: its spots rank as making spots, above a carry post.
TEST(GreedyPlayer, RanksASpotOfEveryMaterialKindAsAMakingSpot) {
    for (const MaterialKind& kind : materialKinds) {
        const std::string name(kind.name);
        GreedyPlayer p;
        Screen s;
        s.Worker(0, "Free", {1, 1}).Spot(1, "carry", {10, 100}, 1).Spot(2, name.c_str(), {20, 100}, 1);
        auto a = p.Decide(s.view, 0);
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->to, glm::vec2(20, 100)) << name;
    }
}

TEST(GreedyPlayer, StopsAtASpotKindOrLockTypeItCannotPlace) {
    GreedyPlayer p;
    Screen spot;
    spot.Worker(0, "Free", {1, 1}).Spot(1, "noSuchKind", {10, 100}, 1);
    EXPECT_THROW(p.Decide(spot.view, 0), std::invalid_argument);
    Screen lock("$ 900");
    lock.Lock({70, 80}, 500, "NoSuchKind");
    EXPECT_THROW(p.Decide(lock.view, 0), std::invalid_argument);
}

TEST(GreedyPlayer, TouchesNothingOffTheScreenOrUnderTheUserInterface) {
    GreedyPlayer p;
    Screen s("$ 900");
    s.view.covered = [](glm::vec2 q) { return q.y < 100.0f; }; // a bar of buttons along the bottom
    s.Lock({70, 50}, 500).Worker(1, "Free", {20, 20}).Worker(0, "Free", {300, 300});
    s.Spot(2, "rock", {300, 1200}, 1).Spot(3, "mining", {200, 600}, 1);
    auto a = p.Decide(s.view, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->from, glm::vec2(300, 300)) << "the level-1 worker stands under a button";
    EXPECT_EQ(a->to, glm::vec2(200, 600)) << "the only spot on the screen";
}

TEST(GreedyPlayer, SwipesTheViewTowardsASpotOffTheSideOfTheScreen) {
    GreedyPlayer p;
    Screen s;
    s.Worker(0, "Free", {150, 300}).Spot(1, "wood", {-60, 500}, 2).Spot(2, "rock", {300, 500}, 0, 1);
    auto a = p.Decide(s.view, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Drag);
    EXPECT_EQ(a->from.y, a->to.y) << "sideways";
    EXPECT_GT(a->to.x - a->from.x, 200.0f) << "to the right, bringing the left side in";
    EXPECT_GE((a->to.x - a->from.x) / static_cast<float>(a->moves), 30.0f) << "steps the camera follows";
    for (glm::vec2 q : {a->from, a->to}) {
        EXPECT_GT(glm::distance(q, glm::vec2(150, 300)), 40.0f);
        EXPECT_GT(glm::distance(q, glm::vec2(300, 500)), 40.0f);
    }
    // A spot too far from every free worker to show both at once is left alone.
    s.view.workSpots[0].screen.x = -600;
    EXPECT_FALSE(p.Decide(s.view, 1));
}

TEST(GreedyPlayer, ASpotJustSentAWorkerCountsAsStaffedWhileItFliesIn) {
    GreedyPlayer p;
    Screen s;
    s.Worker(0, "Free", {1, 1})
        .Worker(0, "Free", {2, 2})
        .Spot(1, "wood", {10, 100}, 2)
        .Spot(2, "rock", {20, 100}, 1);
    ASSERT_EQ(p.Decide(s.view, 0)->to, glm::vec2(10, 100));
    s.view.workSpots[0].freeSlots = 1;
    s.view.characters[0].state = "Effect";
    EXPECT_EQ(p.Decide(s.view, 0.3)->to, glm::vec2(20, 100));
}

// The first drop on a making spot may miss; while no maker works, a post has nothing to carry
// and takes no worker, so the next free one tries the making spot again.
TEST(GreedyPlayer, SendsNobodyToAPostWhileNoMakerWorks) {
    GreedyPlayer p;
    Screen s;
    s.Worker(0, "Free", {1, 1})
        .Worker(0, "Free", {2, 2})
        .Spot(1, "wood", {10, 100}, 2)
        .Spot(2, "carry", {20, 100}, 1);
    ASSERT_EQ(p.Decide(s.view, 0)->to, glm::vec2(10, 100));
    auto a = p.Decide(s.view, 0.4); // the drop missed: the spot looks as it did
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Drag);
    EXPECT_NE(a->to, glm::vec2(20, 100));
}

// A carrier walking over a spot would take a drop there to its own post.
TEST(GreedyPlayer, DropsNoWorkerWhereACarrierWalksBy) {
    GreedyPlayer p;
    Screen s;
    s.Worker(0, "Free", {1, 1}).Worker(1, "Work", {300, 300}, 1).Worker(0, "Work", {52, 104}, 2);
    s.Spot(1, "wood", {300, 300}, 1, 1).Spot(2, "carry", {400, 400}, 1, 1).Spot(3, "rock", {50, 100}, 2);
    auto a = p.Decide(s.view, 0);
    EXPECT_FALSE(a && a->kind == Kind::Drag && glm::distance(a->to, glm::vec2(50, 100)) < 40.0f);
    s.view.characters[2].screen = {400, 400}; // gone by
    a = p.Decide(s.view, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->to, glm::vec2(50, 100));
}

TEST(GreedyPlayer, WithNoFreeSlotMergesByButtonThenIntoAWorkerOfTheSameLevel) {
    GreedyPlayer p;
    Screen s;
    s.CanBuy()
        .CanMerge()
        .Spot(1, "wood", {10, 100}, 0, 2)
        .Spot(2, "carry", {200, 200}, 0, 1)
        .Worker(1, "Work", {40, 40}, 1)
        .Worker(1, "Free", {5, 5});
    auto a = p.Decide(s.view, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->from, glm::vec2(400, 40)) << "the merge button's middle";

    s.view.ui[3].interactable = false;
    a = p.Decide(s.view, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Drag);
    EXPECT_EQ(a->from, glm::vec2(5, 5));
    EXPECT_EQ(a->to, glm::vec2(40, 40));

    // A drop that lands on a carrier walking by, or on one at work, seats another carrier on
    // its post: the player waits for the way to clear and merges into a carrier never.
    s.Worker(3, "Work", {50, 45}, 2);
    a = p.Decide(s.view, 2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Tap) << "buys instead";
    s.view.characters.back().screen = {200, 200};
    s.view.characters[0].spot = 2;
    a = p.Decide(s.view, 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Tap) << "the only level-1 worker carries";
}

TEST(GreedyPlayer, WithNobodyFreeMergesTwoWorkersOfTheLowestLevelBeforeBuying) {
    GreedyPlayer p;
    Screen s;
    s.CanBuy().Spot(1, "wood", {10, 10}, 0, 5).Spot(5, "build", {300, 300}, 0, 1);
    s.Worker(2, "Work", {1, 1}, 1).Worker(2, "Work", {2, 2}, 1).Worker(1, "Work", {3, 3}, 1);
    s.Worker(0, "Work", {4, 4}, 1).Worker(1, "Work", {5, 5}, 1).Worker(1, "Effect", {6, 6}, 1);
    auto a = p.Decide(s.view, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Drag);
    EXPECT_EQ(a->from, glm::vec2(3, 3));
    EXPECT_EQ(a->to, glm::vec2(5, 5));
    // Not a builder: taking it away would stop the building.
    s.view.characters[2].spot = 5;
    a = p.Decide(s.view, 0.5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Kind::Tap) << "the other level-1 worker builds: buy";
    s.view.characters[2].spot = 1;
    s.view.characters[4].state = "Hold";
    a = p.Decide(s.view, 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->from, glm::vec2(100, 40)) << "no pair below the last level: buy";

    // The slot it would free must be filled again at once.
    s.view.characters[4].state = "Work";
    s.view.ui[2].interactable = false;
    EXPECT_FALSE(p.Decide(s.view, 2)) << "no worker to buy";
    s.view.ui[2].interactable = true;
}

TEST(GreedyPlayer, NeverDropsAWorkerOfTheLastLevelOnAnother) {
    GreedyPlayer p;
    Screen s;
    s.Spot(1, "wood", {10, 100}, 0, 1).Worker(2, "Work", {40, 40}).Worker(2, "Free", {5, 5});
    EXPECT_FALSE(p.Decide(s.view, 0));
}

TEST(GreedyPlayer, BuysAWorkerUnlessALockIsAShortWaitAway) {
    GreedyPlayer p;
    Screen s("$ 450");
    s.CanBuy().Lock({70, 80}, 500);
    auto a = p.Decide(s.view, 0);
    ASSERT_TRUE(a) << "no income: nothing to wait for";
    EXPECT_EQ(a->from, glm::vec2(100, 40));
    s.Income("$ 5.0 / s"); // 50 missing, 10 s away
    EXPECT_FALSE(p.Decide(s.view, 1));
    s.view.locks[0].price = 5000; // 910 s away
    EXPECT_TRUE(p.Decide(s.view, 2));
}

TEST(GreedyPlayer, AMoveThatChangesNothingIsTriedFromElsewhereThenLeftAloneForAWhile) {
    GreedyPlayer p;
    Screen s;
    s.Worker(0, "Free", {1, 1}).Spot(1, "wood", {10, 100}, 1);
    std::vector<glm::vec2> targets;
    for (int i = 0; i < 3; ++i) {
        auto a = p.Decide(s.view, i);
        ASSERT_TRUE(a) << i;
        EXPECT_EQ(p.Retry(), i > 0) << i;
        targets.push_back(a->to);
    }
    EXPECT_NE(targets[0], targets[1]);
    EXPECT_NE(targets[1], targets[2]);
    EXPECT_FALSE(p.Decide(s.view, 3)) << "blocked after three tries";
    EXPECT_FALSE(p.Decide(s.view, 10));
    EXPECT_TRUE(p.Decide(s.view, 30)) << "tried again later";
    EXPECT_TRUE(p.Retry()) << "but that is no new move";
    // A changed screen is a new move.
    GreedyPlayer q;
    for (int i = 0; i < 6; ++i) {
        s.view.workSpots[0].freeSlots = 6 - i;
        EXPECT_TRUE(q.Decide(s.view, i)) << i;
        EXPECT_FALSE(q.Retry()) << i;
    }
}

TEST(GreedyPlayer, TwoMovesThatChangeNothingInTurnAreBothLeftAlone) {
    // A worker dropped on another that does not take it comes back free; dropped from there on a
    // worker it again does not merge with, and so on.
    GreedyPlayer p;
    Screen s;
    s.CanBuy().Spot(1, "wood", {10, 10}, 0, 2);
    s.Worker(1, "Work", {3, 3}, 1).Worker(1, "Work", {5, 5}, 1).Worker(0, "Work", {7, 7}, 1);
    int moves = 0;
    for (int i = 0; i < 20; ++i) {
        s.view.characters[0].state = i % 2 ? "Free" : "Work";
        auto a = p.Decide(s.view, i * 0.4);
        if (a && a->kind == Kind::Drag) ++moves;
    }
    EXPECT_EQ(moves, 6) << "three tries of each, then buying";
}

} // namespace
