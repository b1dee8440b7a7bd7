/*
 * Drives the building system through a small simulated world and checks how a work spot turns
 * stocked materials into a building's parts, celebrates when the last part is done and moves on to
 * the next building. A test opens the spot, fills the stock or the save record, loads, and then
 * raises working events and steps frames. Events, the record and the parts' active flags carry the
 * results back. The order matters: loading applies saved conditions to the building that already
 * stands there, so the record must be filled before it. Tests that reopen the world in a loop must
 * first clear what outlives it.
 */
#include "production/BuildingSystem.h"
#include "game/Definition.h"
#include "production/BuildingSpotGroup.h"
#include "production/StockSpotSystem.h"
#include "runtime/GameFunction.h"

#include "ProductionFixture.h"

#include <algorithm>
#include <iterator>
#include <limits>

using namespace production_test;

namespace {

using Shape = std::vector<std::pair<MaterialType, int>>; // parts per entry, in order
using Conditions = std::vector<BuildingConditionsPerMaterialType>;

// Builds a save record by hand; the order of the pairs is kept, because conditions are matched to
// the building by position.
Conditions Saved(std::vector<std::pair<MaterialType, std::vector<bool>>> lists) {
    Conditions out;
    for (auto& [type, values] : lists) {
        BuildingConditionsPerMaterialType c;
        c.materialType = type;
        c.materialConditions = values;
        out.push_back(c);
    }
    return out;
}

// Reads the building's progress from the parts themselves, one inner list per entry, so it can be
// compared directly with what Lists takes from the record.
std::vector<std::vector<bool>> Flags(const BuildingComponent* b) {
    std::vector<std::vector<bool>> out;
    for (const auto& entry : b->buildingPartsPerMaterialType) {
        out.emplace_back();
        for (const platform::SceneObject* part : entry.buildingParts)
            out.back().push_back(part->ActiveSelf());
    }
    return out;
}

// Drops the material types and keeps the flags, so a wrong type goes unseen here; tests that care
// check materialType separately.
std::vector<std::vector<bool>> Lists(const Conditions& c) {
    std::vector<std::vector<bool>> out;
    for (const auto& entry : c)
        out.push_back(entry.materialConditions);
    return out;
}

// Fixture with one build spot fed by one stock. Call Open first, then prepare the stock, the
// record or extra templates, then Load, and only then put workers on slots.
class BuildingSpot : public ProductionWorld {
protected:
    WorkSpotComponent* ws = nullptr;
    BuildSpotComponent* spot = nullptr;
    StockSpotComponent* stock = nullptr;
    std::vector<platform::SceneObject*> effects;
    // Counts onUpdateBuildingCondition since the fixture was made; it is not reset by Open, so a
    // test that opens twice must zero it.
    int conditionUpdates = 0;
    // The key under which this spot's conditions are found in record.buildingConditions.
    int spotID = 5;

    // A template whose parts all start off.
    EntityComponent* MakeBuildingPrefab(const std::string& name, const Shape& shape) {
        platform::SceneObject* o = templates.CreateObject(name);
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto* building = AddComponent<BuildingComponent>(ec);
        for (auto [type, parts] : shape) {
            BuildingPartsPerMaterialType entry;
            entry.materialType = type;
            for (int i = 0; i < parts; ++i) {
                platform::SceneObject* part = templates.CreateObject("Part", &o->transform);
                // Parts start off because an active part counts as built; a copy of this template
                // therefore begins with nothing done.
                part->SetActive(false);
                entry.buildingParts.push_back(part);
            }
            building->buildingPartsPerMaterialType.push_back(entry);
        }
        return ec;
    }
    // Takes a building from the pool and then raises onSpawnedEntity itself, so that listeners
    // hear of the entity before the component is handed out.
    BuildingComponent* SpawnBuilding(EntityComponent* prefab) {
        Entity* e = master->gameFunction->onSpawnEntityFromPool(prefab);
        Events().onSpawnedEntity.Invoke(e);
        return e->GetComponent<BuildingComponent>();
    }

    // The spot with `slots` slots and a stock whose piles come in `pileOrder`; systems in the
    // game's order.
    void Open(const Shape& shape, std::vector<MaterialType> pileOrder, int slots = 1) {
        // The first template must land at index 0, since the spot's opening building is spawned
        // from there. Templates pushed after Open follow it in the cycle.
        resources.buildingPrefabs.push_back(MakeBuildingPrefab("House", shape));
        Start<TweenSystem, StockSpotSystem, BuildingSystem>();
        Events().onUpdateBuildingCondition += [this](BuildingSpotGroup*) { ++conditionUpdates; };
        stock = MakeStock(pileOrder, {0.0f, 0.0f, -3.0f});
        EntityComponent* ec = MakeWorkSpot("BuildSpot", spotID, slots, &ws);
        spot = AddComponent<BuildSpotComponent>(ec);
        spot->targetMaterialSpot = RefOf(stock);
        spot->buildingTransform = &scene.CreateObject("Place", &ec->gameObject->transform)->transform;
        // The offset keeps the building's place apart from the spot's own origin, so a building
        // put at the wrong transform would show in a position check.
        spot->buildingTransform->localPosition = {0.0f, 0.0f, 4.0f};
        // Slots and building elements pair up by index: element i holds the hammer and the
        // progress of the worker on slot i.
        for (int i = 0; i < slots; ++i) {
            BuildingElement e;
            e.toolRoot = &scene.CreateObject("Hammer", &ec->gameObject->transform)->transform;
            spot->buildingElements.push_back(e);
        }
        for (int i = 0; i < 2; ++i) {
            effects.push_back(scene.CreateObject("Confetti", &ec->gameObject->transform));
            // Off at the start, so that a later active state can only come from the celebration.
            effects.back()->SetActive(false);
            spot->clearEffects.push_back(effects.back());
        }
        Announce(ec);
        // Set before Load, which needs a current building to apply saved conditions to or to take
        // the blank shape from.
        spot->currentBuilding = SpawnBuilding(resources.buildingPrefabs[0]);
    }
    void Load() { master->OnLoaded(); }
    // Adds straight to the pile's list without raising an event, and does nothing when the stock
    // has no pile of that type.
    void Stockpile(MaterialType type, int count) {
        for (StockSpotPerMaterialType& pile : stock->stockSpots)
            if (pile.materialType == type)
                for (int i = 0; i < count; ++i)
                    pile.materials.push_back(MakeMaterial(type));
    }
    // Zero means either an empty pile or no pile of that type. With two piles of one type only the
    // first would be counted.
    size_t Left(MaterialType type) const {
        for (const StockSpotPerMaterialType& pile : stock->stockSpots)
            if (pile.materialType == type) return pile.materials.size();
        return 0;
    }
    // Points into the spot's own slot list, so the pointer must not be kept across a change of
    // that list's size.
    CharacterWorkingSpot* Slot(int i) { return &ws->characterWorkingSpots[size_t(i)]; }
    // Frames until the predicate holds; the frame number, or -1 within `limit`.
    template <class F>
    int FramesUntil(F done, int limit = 2000) {
        // Counting starts at 1 and the frame runs before the check, so a predicate that already
        // holds still costs one frame and returns 1.
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done()) return i;
        }
        // A timeout is negative, which is why callers that don't need the exact frame assert a
        // result greater than 0.
        return -1;
    }
    // Whole frames in five seconds at the fixture's step; the cast drops any fraction.
    static constexpr int fiveSeconds = int(5.0f / dt);
};

TEST_F(BuildingSpot, ABuilderCompletesOnePartEveryFiveSecondsTakingTheFirstPileThatHasAMissingPart) {
    struct Case {
        std::vector<MaterialType> pileOrder;
        std::vector<std::pair<int, int>> partOrder; // (entry, part) completed at 5, 10 and 15 s
    };
    // The same building and stock with the piles swapped. With wood listed first, both wood parts
    // precede the rock; with rock listed first, the rock part comes first although it is the
    // building's second entry.
    const Case cases[] = {{{MaterialType::wood, MaterialType::rock}, {{0, 0}, {0, 1}, {1, 0}}},
                          {{MaterialType::rock, MaterialType::wood}, {{1, 0}, {0, 0}, {0, 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pileOrder[0]));
        Open({{MaterialType::wood, 2}, {MaterialType::rock, 1}}, c.pileOrder);
        // One wood more than the two wood parts need, so the surplus must still lie in the pile at
        // the end.
        Stockpile(MaterialType::wood, 3);
        Stockpile(MaterialType::rock, 1);
        Load();
        Worker w = MakeWorker("Builder");
        Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
        // Taking a slot does not start the build animation; that comes with the first completed
        // part.
        EXPECT_EQ(w.State(), Definition::idleAnimHash);

        // Kept in a local because currentBuilding points to the next building once the celebration
        // begins.
        BuildingComponent* house = spot->currentBuilding;
        for (auto [entry, part] : c.partOrder) {
            platform::SceneObject* target =
                house->buildingPartsPerMaterialType[size_t(entry)].buildingParts[size_t(part)];
            // Each wait begins in the frame where the previous part appeared, so an exact five
            // seconds every time shows that the progress restarts from zero.
            EXPECT_EQ(FramesUntil([&] { return target->ActiveSelf(); }), fiveSeconds) << entry << "/" << part;
            EXPECT_EQ(w.State(), BuildingSystem::buildHash);
            // Time 0 in the very frame the part appears means the animation is started afresh for
            // each part, even when it was already playing.
            EXPECT_EQ(w.animator->GetCurrentStateInfo(0).normalizedTime, 0.0f);
        }
        // One update for each of the three parts; the celebration has not taken its first step
        // yet.
        EXPECT_EQ(conditionUpdates, 3);
        Frames(1);
        EXPECT_TRUE(spot->isWaiting);
        EXPECT_EQ(conditionUpdates, 4); // the next building's empty conditions
        EXPECT_EQ(Left(MaterialType::wood), 1u);
        EXPECT_EQ(Left(MaterialType::rock), 0u);
        // The material used up went back to the pool.
        EXPECT_EQ(removed.size(), 3u);
        // The world goes first, then the lists it used. Without the clearing, the next Open would
        // add a second template behind the old one, and the update count would reach 7 instead of
        // 3.
        master.reset();
        resources.buildingPrefabs.clear();
        conditionUpdates = 0;
        removed.clear();
        raised.clear();
    }
}

TEST_F(BuildingSpot, TheLastPartStartsAFiveSecondCelebrationThatBringsTheNextBuilding) {
    Open({{MaterialType::wood, 1}}, {MaterialType::wood}, 2);
    // Added after Open, so it sits at index 1 and is the one chosen when the level rises from 0 to
    // 1.
    resources.buildingPrefabs.push_back(MakeBuildingPrefab("Tower", {{MaterialType::rock, 2}}));
    Stockpile(MaterialType::wood, 1);
    Load();
    Worker a = MakeWorker("A"), b = MakeWorker("B");
    Events().onStartWorking.Invoke(a.ch, ws, Slot(0));
    Events().onStartWorking.Invoke(b.ch, ws, Slot(1));
    BuildingComponent* finished = spot->currentBuilding;
    // Forgets the opening building's spawn, so that the list later holds just the next building.
    spawned.clear();

    // Both reach the threshold in the same frame: the first completes the building, the second
    // is not updated in that frame.
    Frames(fiveSeconds);
    EXPECT_TRUE(finished->buildingPartsPerMaterialType[0].buildingParts[0]->ActiveSelf());
    EXPECT_EQ(spot->buildingElements[0].powerCount, 0.0f);
    // Slot 1 counted in one frame fewer than slot 0, because the completion cut the last frame
    // short for it.
    EXPECT_FLOAT_EQ(spot->buildingElements[1].powerCount, 5.0f - dt);
    EXPECT_FALSE(spot->isWaiting); // the routine takes its first step in the next frame
    // Drops the spent wood from the list; whatever appears from here on is a building being taken
    // away.
    removed.clear();

    Frames(1);
    EXPECT_TRUE(spot->isWaiting);
    EXPECT_EQ(spot->level, 1);
    // The exact order of the events raised in the celebration's first step. The amount is the
    // default reward, since the template names none.
    EXPECT_EQ(raised, (std::vector<std::string>{"levelUp", "success", "money 1000000", "clear"}));
    ASSERT_EQ(spawned.size(), 1u);
    BuildingComponent* next = spot->currentBuilding;
    EXPECT_EQ(next, spawned[0]->GetComponent<BuildingComponent>());
    EXPECT_EQ(next->buildingPartsPerMaterialType[0].materialType, MaterialType::rock); // template 1 of 2
    EXPECT_EQ(Flags(next), (std::vector<std::vector<bool>>{{false, false}}));
    EXPECT_EQ(spawned[0]->transform->GetPosition(), spot->buildingTransform->GetPosition());
    // The record already describes the new building while the celebration runs, so a save at this
    // point would not bring back the finished one.
    const Conditions& saved = record.buildingConditions.GetElementWithKey(spotID)->value;
    EXPECT_EQ(Lists(saved), (std::vector<std::vector<bool>>{{false, false}}));
    EXPECT_EQ(saved[0].materialType, MaterialType::rock);
    EXPECT_EQ(a.State(), Definition::victoryStateHash);
    EXPECT_EQ(b.State(), Definition::victoryStateHash);
    EXPECT_TRUE(effects[0]->ActiveSelf() && effects[1]->ActiveSelf());
    EXPECT_TRUE(removed.empty()); // both buildings stand during the celebration

    // No work is counted while celebrating; it ends at the first step that finds 5 s added.
    Frames(fiveSeconds - 1);
    EXPECT_TRUE(spot->isWaiting);
    // The same value as before the celebration: the second builder's progress is frozen, neither
    // counted on nor lost.
    EXPECT_FLOAT_EQ(spot->buildingElements[1].powerCount, 5.0f - dt);
    EXPECT_TRUE(removed.empty());
    Frames(1);
    EXPECT_FALSE(spot->isWaiting);
    // Back to zero, so the next celebration lasts its full five seconds too.
    EXPECT_EQ(spot->clearTimeCount, 0.0f);
    // The old building leaves only now, and it is the sole entity removed since the wood was
    // spent.
    EXPECT_EQ(removed, std::vector<Entity*>{finished->owner});
    EXPECT_EQ(a.State(), Definition::idleAnimHash);
    EXPECT_FALSE(effects[0]->ActiveSelf() || effects[1]->ActiveSelf());
}

// With two templates the level modulo 2 picks the next one: level 1 gives Tower, level 2 House and
// level 3 Tower again.
TEST_F(BuildingSpot, TheTemplatesComeRoundInACycle) {
    Open({{MaterialType::wood, 1}}, {MaterialType::wood});
    resources.buildingPrefabs.push_back(MakeBuildingPrefab("Tower", {{MaterialType::rock, 1}}));
    Load();
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
    std::vector<std::string> names;
    for (int round = 0; round < 3; ++round) {
        // Standing in for the builders' work: every part of the current building is complete.
        for (auto& entry : spot->currentBuilding->buildingPartsPerMaterialType)
            for (platform::SceneObject* part : entry.buildingParts)
                part->SetActive(true);
        // The stock is empty, yet the builder's next threshold finds the building complete and
        // starts the celebration.
        ASSERT_GT(FramesUntil([&] { return spot->isWaiting; }), 0);
        // Read while waiting, when currentBuilding is already the next building, so the names
        // begin with Tower and not House.
        names.push_back(spot->currentBuilding->owner->gameObject->name);
        // Sitting out the celebration keeps one level per round; otherwise the next wait would end
        // at once on the same one.
        ASSERT_GT(FramesUntil([&] { return !spot->isWaiting; }), 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Tower", "House", "Tower"}));
    EXPECT_EQ(spot->level, 3);

    // A level at the int's edge (a damaged record) saturates instead of wrapping.
    spot->level = std::numeric_limits<int>::max();
    for (auto& entry : spot->currentBuilding->buildingPartsPerMaterialType)
        for (platform::SceneObject* part : entry.buildingParts)
            part->SetActive(true);
    ASSERT_GT(FramesUntil([&] { return spot->isWaiting; }), 0);
    EXPECT_EQ(spot->level, std::numeric_limits<int>::max());
    EXPECT_EQ(spot->currentBuilding->owner->gameObject->name, "Tower"); // 2^31 - 1 is odd
}

// A site with its own sequence builds it by level, cyclically, from its stock's new materials;
// the shared list is left alone. The building the scene gave the site stays level 0.
TEST_F(BuildingSpot, ASiteWithItsOwnSequenceBuildsItsKindsInOrderAndCycles) {
    Open({{MaterialType::wood, 1}}, {MaterialType::crystal, MaterialType::clay, MaterialType::wood});
    // Set after Open, so the House from the shared list still stands first. Level 1 then picks
    // index 1, Castle, and level 2 wraps round to Barn.
    spot->buildingPrefabs = {
        MakeBuildingPrefab("Barn", {{MaterialType::wood, 1}, {MaterialType::clay, 1}}),
        MakeBuildingPrefab("Castle", {{MaterialType::clay, 1}, {MaterialType::crystal, 2}})};
    Stockpile(MaterialType::wood, 1);
    Stockpile(MaterialType::clay, 2);
    Stockpile(MaterialType::crystal, 2);
    Load();
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));

    std::vector<std::string> names;
    for (int round = 0; round < 4; ++round) {
        ASSERT_GT(FramesUntil([&] { return spot->isWaiting; }), 0) << round;
        names.push_back(spot->currentBuilding->owner->gameObject->name);
        ASSERT_GT(FramesUntil([&] { return !spot->isWaiting; }), 0);
        if (round == 0) {
            // House (one wood) took the wood; Castle's three parts come from the crystal and clay
            // piles, crystal first as the stock lists it.
            EXPECT_EQ(Left(MaterialType::wood), 0u);
            // Castle has no wood part, so this piece stays in its pile until Barn is under way.
            Stockpile(MaterialType::wood, 1);
        }
        if (round == 1) {
            // Castle used both crystals and one of the two clays, which leaves one clay for Barn.
            EXPECT_EQ(Left(MaterialType::crystal), 0u);
            EXPECT_EQ(Left(MaterialType::clay), 1u);
        }
        // From here the stock can't finish the standing building, so its parts are switched on by
        // hand. Barn, finished in round 2, was the last one built from materials.
        if (round >= 2)
            for (auto& entry : spot->currentBuilding->buildingPartsPerMaterialType)
                for (platform::SceneObject* part : entry.buildingParts)
                    part->SetActive(true);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Castle", "Barn", "Castle", "Barn"}));
    EXPECT_EQ(spot->level, 4);
    EXPECT_EQ(Left(MaterialType::clay), 0u); // Barn's clay part
    ASSERT_EQ(resources.buildingPrefabs.size(), 1u);

    // An empty sequence is the shared one; the level picks its template in either.
    const ResourcesData* shared = &resources;
    // Level 3 with two templates gives index 1; the site's own list wins over the shared one.
    EXPECT_EQ(spot->BuildingPrefabAt(3, shared), spot->buildingPrefabs[1]);
    // A negative level still yields a template from the list instead of reading outside it.
    EXPECT_EQ(spot->BuildingPrefabAt(-2, shared), spot->buildingPrefabs[0]);
    spot->buildingPrefabs.clear();
    EXPECT_EQ(spot->BuildingPrefabAt(7, shared), resources.buildingPrefabs[0]);
    // With neither a sequence of its own nor shared resources the answer is null, so a caller must
    // be ready for that.
    EXPECT_EQ(spot->BuildingPrefabAt(0, nullptr), nullptr);
}

// Each finished building pays its own template's reward; one that names none pays 1,000,000.
TEST_F(BuildingSpot, AFinishedBuildingPaysItsOwnReward) {
    Open({{MaterialType::wood, 1}}, {MaterialType::wood});
    resources.buildingPrefabs.push_back(MakeBuildingPrefab("Tower", {{MaterialType::rock, 1}}));
    // The reward is set on the template and must reach the copy spawned from it, since the copy is
    // what gets finished.
    resources.buildingPrefabs[1]->FindComponent<BuildingComponent>()->reward = 250;
    Load();
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
    std::vector<std::string> paid;
    for (int round = 0; round < 3; ++round) {
        for (auto& entry : spot->currentBuilding->buildingPartsPerMaterialType)
            for (platform::SceneObject* part : entry.buildingParts)
                part->SetActive(true);
        // Cleared each round, so that an earlier round's payment is not copied into the list
        // again.
        raised.clear();
        ASSERT_GT(FramesUntil([&] { return spot->isWaiting; }), 0);
        // The payment is raised in the same step that sets isWaiting, so it is already there; the
        // other celebration events are filtered out.
        std::copy_if(raised.begin(), raised.end(), std::back_inserter(paid),
                     [](const std::string& r) { return r.starts_with("money"); });
        ASSERT_GT(FramesUntil([&] { return !spot->isWaiting; }), 0);
    }
    // House, Tower, House: the amount belongs to the building just finished, not to the one that
    // replaces it.
    EXPECT_EQ(paid, (std::vector<std::string>{"money 1000000", "money 250", "money 1000000"}));
}

TEST_F(BuildingSpot, APickedUpBuilderLosesItsProgressAndAMergedOneKeepsIt) {
    Open({{MaterialType::wood, 3}}, {MaterialType::wood});
    Stockpile(MaterialType::wood, 3);
    Load();
    BuildingSystem& system = System<BuildingSystem>();
    Worker w = MakeWorker("First");
    // Speed is 1 plus this value, so a quarter of five seconds counts as 1.25 x 2 = 2.5.
    w.ch->additionalSpeed = 1.0f; // twice the pace
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
    EXPECT_EQ(w.relay->entity, w.ch->owner);
    EXPECT_EQ(w.ch->owner->transform->parent, Slot(0)->spotTransform);
    EXPECT_EQ(spot->buildingElements[0].toolRoot->parent, w.ch->itemGraspRoot);
    Frames(fiveSeconds / 4);
    EXPECT_FLOAT_EQ(spot->buildingElements[0].powerCount, 2.5f);

    Worker merged = MakeWorker("Merged");
    // The merged worker takes over the slot, the hammer and the 2.5 already counted, while the old
    // worker loses its link to the spot.
    Events().onAlternateWorking.Invoke(merged.ch, w.ch, ws, Slot(0));
    EXPECT_EQ(Slot(0)->character, merged.ch);
    EXPECT_EQ(w.ch->currentWorkSpot, nullptr);
    // Unlike a fresh start, which leaves the worker idle, a takeover plays the build state at
    // once.
    EXPECT_EQ(merged.State(), BuildingSystem::buildHash);
    EXPECT_EQ(merged.relay->InstalledBy(), &system);
    EXPECT_EQ(spot->buildingElements[0].toolRoot->parent, merged.ch->itemGraspRoot);
    EXPECT_FLOAT_EQ(spot->buildingElements[0].powerCount, 2.5f);
    Frames(fiveSeconds / 2);
    EXPECT_EQ(Left(MaterialType::wood), 2u); // 2.5 + 2.5 at speed 1

    // Builds up 2.5 again, so that the reset below has something to lose.
    Frames(fiveSeconds / 2);
    EXPECT_FLOAT_EQ(spot->buildingElements[0].powerCount, 2.5f);
    // Leaving undoes what starting did: the slot is free, the relay is released, the worker has no
    // parent and the hammer is back at the slot.
    Events().onFinishWorking.Invoke(merged.ch, ws, Slot(0));
    EXPECT_EQ(spot->buildingElements[0].powerCount, 0.0f);
    EXPECT_EQ(Slot(0)->character, nullptr);
    EXPECT_EQ(merged.relay->InstalledBy(), nullptr);
    EXPECT_EQ(merged.ch->owner->transform->parent, nullptr);
    EXPECT_EQ(spot->buildingElements[0].toolRoot->parent, Slot(0)->spotTransform);
    // A full period with nobody on the slot must not use any material.
    Frames(fiveSeconds);
    EXPECT_EQ(Left(MaterialType::wood), 2u);
}

TEST_F(BuildingSpot, ATakeRelaysThePileAndReportsRoom) {
    Open({{MaterialType::wood, 2}}, {MaterialType::wood});
    std::vector<MaterialType> vacant;
    // Subscribed after Open, which starts the systems, and before the builder's first take.
    Events().onVacantStock += [&](Entity*, MaterialType t) { vacant.push_back(t); };
    Stockpile(MaterialType::wood, 3);
    Load();
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
    Frames(fiveSeconds);
    ASSERT_EQ(Left(MaterialType::wood), 2u);
    // Exactly one report for one piece taken, naming the type that now has room.
    EXPECT_EQ(vacant, std::vector<MaterialType>{MaterialType::wood});
    const glm::vec3 root = stock->stockRoot->GetPosition();
    // The pile is laid out again after the take: the piece now at index 1 must stand at the place
    // for index 1.
    EXPECT_EQ(stock->stockSpots[0].materials[1]->owner->transform->GetPosition(),
              root + StockSpotSystem::PlaceOffset(1, 3, 2));
}

// The threshold is used up even when nothing can be built: progress returns to zero, no animation
// plays, and the next try comes five seconds later.
TEST_F(BuildingSpot, NoStockOrNoMaterialOfAMissingTypeLetsTheThresholdPassWithoutAPart) {
    Open({{MaterialType::rock, 1}}, {MaterialType::wood});
    Stockpile(MaterialType::wood, 2);
    Load();
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
    Frames(fiveSeconds);
    EXPECT_EQ(Left(MaterialType::wood), 2u);
    EXPECT_EQ(w.State(), Definition::idleAnimHash);
    EXPECT_EQ(spot->buildingElements[0].powerCount, 0.0f);

    // The same run without any stock; a null reference must be tolerated and must not count as a
    // finished building.
    spot->targetMaterialSpot = nullptr;
    Frames(fiveSeconds);
    EXPECT_FALSE(spot->isWaiting);
    EXPECT_EQ(conditionUpdates, 0);
}

TEST_F(BuildingSpot, SavedConditionsApplyByPositionAsFarAsBothGo) {
    const Shape shape{{MaterialType::wood, 2}, {MaterialType::rock, 1}};
    using Flagset = std::vector<std::vector<bool>>;
    struct Case {
        const char* name;
        Conditions saved;
        Flagset parts;
    };
    // Values past the building's own shape are dropped and parts without a saved value stay off.
    // In the case by position, the rock list {false, true} lands on the two wood parts because
    // both are entry 0.
    const Case cases[] = {
        {"same shape",
         Saved({{MaterialType::wood, {true, false}}, {MaterialType::rock, {true}}}),
         {{true, false}, {true}}},
        {"by position, not by type",
         Saved({{MaterialType::rock, {false, true}}, {MaterialType::wood, {true}}}),
         {{false, true}, {true}}},
        {"fewer entries and values", Saved({{MaterialType::wood, {true}}}), {{true, false}, {false}}},
        {"more entries and values",
         Saved({{MaterialType::wood, {true, true, true}},
                {MaterialType::rock, {false, true}},
                {MaterialType::mining, {true}}}),
         {{true, true}, {false}}},
        {"empty lists",
         Saved({{MaterialType::wood, {}}, {MaterialType::rock, {}}}),
         {{false, false}, {false}}},
        {"no lists", {}, {{false, false}, {false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(shape, {MaterialType::wood});
        // Placed between Open and Load, because loading is what reads it.
        record.buildingConditions.Add(spotID, c.saved);
        Load();
        EXPECT_EQ(Flags(spot->currentBuilding), c.parts);
        // The next save writes the building's true shape.
        const auto& entry = record.buildingConditions.GetElementWithKey(spotID)->value;
        // Loading also rewrites the record, so surplus entries vanish and missing ones appear as
        // false.
        EXPECT_EQ(Lists(entry), c.parts);
        ASSERT_EQ(entry.size(), 2u);
        // The type comes from the building: even the case that saved wood in second place ends
        // with rock there.
        EXPECT_EQ(entry[1].materialType, MaterialType::rock);
        master.reset();
        resources.buildingPrefabs.clear();
        record.buildingConditions.Clear();
    }
}

// With no record, loading writes a blank one from the shape alone and does not look at the parts.
// The part switched on beforehand stays on, so record and building differ here.
TEST_F(BuildingSpot, WithoutSavedConditionsTheShapeIsRecordedAllFalseAndThePartsKeepTheirState) {
    Open({{MaterialType::wood, 2}, {MaterialType::mining, 1}}, {MaterialType::wood});
    spot->currentBuilding->buildingPartsPerMaterialType[0].buildingParts[1]->SetActive(true);
    Load();
    const auto* element = record.buildingConditions.GetElementWithKey(spotID);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Lists(element->value), (std::vector<std::vector<bool>>{{false, false}, {false}}));
    EXPECT_EQ(element->value[1].materialType, MaterialType::mining);
    EXPECT_EQ(Flags(spot->currentBuilding), (std::vector<std::vector<bool>>{{false, true}, {false}}));
}

// Completeness is tested at a builder's threshold and not on loading, so a worker must still put
// in five seconds, though no material is needed.
TEST_F(BuildingSpot, ASpotSavedCompleteIsCelebratedAtTheFirstThresholdEvenWithAnEmptyStock) {
    Open({{MaterialType::wood, 1}, {MaterialType::rock, 1}}, {MaterialType::wood});
    record.buildingConditions.Add(spotID,
                                  Saved({{MaterialType::wood, {true}}, {MaterialType::rock, {true}}}));
    Load();
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, ws, Slot(0));
    // The extra frame is the celebration routine's first step, which comes one frame after the
    // threshold that started it.
    EXPECT_EQ(FramesUntil([&] { return spot->isWaiting; }), fiveSeconds + 1);
}

} // namespace
