/*
 * Checks the JSON lines CharacterDump writes for a small level with one held worker, one seated
 * worker and two work spots.
 */
#include "shell/CharacterDump.h"
#include "CharacterFixture.h"

#include <nlohmann/json.hpp>

namespace {

using Dump = CharacterFixture;

TEST_F(Dump, ListsWorkersThenWorkSpotsWithWhatTheScreenShows) {
    CharacterComponent* free = FreeWorker(1, -2, -2);
    Worker(0, wood, 1);
    // One of rock's three slots is locked, which leaves freeSlots 2 and lockedSlots 1; the spot's
    // own "locked" comes from rockLock.
    rock->characterWorkingSpots[2].isLock = true;
    rockLock->isLock = true;
    // There is no release, so the worker is still in the "Hold" state when the dump is taken.
    Press(ScreenOf(free));
    std::vector<nlohmann::ordered_json> lines;
    // ordered_json keeps the keys in written order, which the exact text comparison below relies
    // on.
    for (const std::string& line : CharacterDump::Lines(stat, *master->entityManager, "exit"))
        lines.push_back(nlohmann::ordered_json::parse(line));
    // Two workers, two work spots and one lock.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["at"], "exit");
    EXPECT_EQ(lines[0]["entity"], "Character");
    EXPECT_EQ(lines[0]["level"], 1);
    EXPECT_EQ(lines[0]["state"], "Hold");
    EXPECT_EQ(lines[0]["spot"], -1);
    EXPECT_EQ(lines[1]["state"], "Work");
    EXPECT_EQ(lines[1]["spot"], 1);
    // The middle of the collider, origin bottom left.
    const glm::vec3 middle = stat.mainCamera->WorldToScreenPoint(
        wood->characterWorkingSpots[1].spotTransform->GetPosition() + glm::vec3(0, 0.8f, 0));
    EXPECT_NEAR(lines[1]["screen"][0].get<double>(), middle.x, 0.01);
    EXPECT_NEAR(lines[1]["screen"][1].get<double>(), middle.y, 0.01);
    // The screen value is copied from the line itself, so this pins only the other fields and the
    // key order. One of wood's two slots is taken: freeSlots 1, working 1.
    EXPECT_EQ(lines[2].dump(), R"({"at":"exit","entity":"WorkSpot","ID":1,"kind":"none","screen":)" +
                                   lines[2]["screen"].dump() +
                                   R"(,"freeSlots":1,"lockedSlots":0,"locked":false,"working":1})");
    EXPECT_EQ(lines[3]["ID"], 2);
    EXPECT_EQ(lines[3]["freeSlots"], 2);
    EXPECT_EQ(lines[3]["lockedSlots"], 1);
    EXPECT_EQ(lines[3]["locked"], true);
    EXPECT_EQ(lines[4]["entity"], "Lock");
    // The lock is a component of the rock entity, so both lines give the same point.
    EXPECT_EQ(lines[4]["screen"], lines[3]["screen"]);
    EXPECT_EQ(lines[4]["locked"], true);
    EXPECT_EQ(lines[4]["parts"], false);
}

} // namespace
