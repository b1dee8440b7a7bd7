// The dump names work spot and lock kinds from their tables, and the automatic player reads them
// back from the same tables.
#include "autoplay/GameView.h"
#include "characters/WorkSpotComponent.h"
#include "economy/LockType.h"
#include "economy/ObjectLockComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialType.h"
#include "shell/CharacterDump.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Each test adds its own entities to the level, dumps them with Lines() and hands the same text to
// GameView::FromLines, so writer and reader are checked against each other.
class KindDump : public support::LevelFixture {
protected:
    // With default Systems the level adds no lines of its own to the dump: the tests count on
    // exactly one line for each entity they add.
    void SetUp() override { Build(support::Systems{}); }

    std::vector<std::string> Lines() { return CharacterDump::Lines(stat, *master->entityManager, "now"); }
};

TEST_F(KindDump, EveryMaterialKindNamesItsSpotAndReadsBackAsAMakingSpot) {
    for (const MaterialKind& kind : materialKinds) {
        auto making = std::make_unique<MaterialCreatingComponent>();
        making->materialType = kind.type;
        AddEntity(std::string(kind.name), std::make_unique<WorkSpotComponent>(), std::move(making));
    }
    const std::vector<std::string> lines = Lines();
    // The loop below indexes the lines by table row, so a wrong count has to end the test here. It
    // also relies on the dump keeping the order in which the entities were added.
    ASSERT_EQ(lines.size(), materialKinds.size());
    const GameView view = GameView::FromLines(lines);
    for (std::size_t i = 0; i < materialKinds.size(); ++i) {
        EXPECT_EQ(nlohmann::json::parse(lines[i])["kind"], materialKinds[i].name);
        EXPECT_TRUE(view.workSpots.at(i).Making()) << materialKinds[i].name;
    }
}

TEST_F(KindDump, EveryLockKindNamesItsTypeAndReadsBackForSaleByItsTrigger) {
    for (const LockKind& kind : lockKinds) {
        auto lock = std::make_unique<ObjectLockComponent>();
        lock->lockType = kind.type;
        lock->isLock = true;
        AddEntity(std::string(kind.name), std::move(lock));
    }
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), lockKinds.size());
    const GameView view = GameView::FromLines(lines);
    for (std::size_t i = 0; i < lockKinds.size(); ++i) {
        EXPECT_EQ(nlohmann::json::parse(lines[i])["type"], lockKinds[i].name);
        EXPECT_EQ(view.locks.at(i).ForSale(), lockKinds[i].trigger == LockTrigger::price)
            << lockKinds[i].name;
    }
}

// Before, a lock of a number outside the table was shown as a Money lock the player would tap.
TEST_F(KindDump, AKindOutsideTheTablesIsNotPassedOffAsAKnownOne) {
    auto lock = std::make_unique<ObjectLockComponent>();
    // The row count serves as the lock type: with rows numbered from 0, the last is size() - 1 and
    // this is the first value past it.
    lock->lockType = static_cast<LockType>(lockKinds.size());
    AddEntity("Odd", std::move(lock));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["type"], "?");
    // A dump with such a line is refused as a whole, rather than read with the line skipped or a
    // default type put in.
    EXPECT_THROW(GameView::FromLines(lines), std::invalid_argument);
}

} // namespace
