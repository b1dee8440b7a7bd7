// The shipped materials and buildings: every kind of the table has a template of its own kind and
// a worker state that strikes; the building sequences grow from one kind to the next.
#include "production/BuildingComponent.h"
#include "production/MaterialComponent.h"
#include "production/MaterialType.h"

#include "characters/AnimationEventHandler.h"
#include "core/EntityComponent.h"
#include "game/ResourcesData.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class ShippedProduction : public support::ShippedContent {
protected:
    // Gives null when the template, its entity or its building component is absent, so a test can
    // assert on one result.
    const BuildingComponent* Building(const std::string& name) {
        platform::SceneObject* root = assets.LoadTemplate("templates/" + name + ".json");
        auto* ec = root ? root->GetBehaviour<Tamsel::EntityComponent>() : nullptr;
        return ec ? ec->FindComponent<BuildingComponent>() : nullptr;
    }
};

TEST_F(ShippedProduction, EachMaterialKindHasATemplateOfItsOwnKindAndAWorkStateThatStrikes) {
    // The cast gives null for an asset of another type as well as for a null one, so the assertion
    // below covers both.
    auto* controller =
        dynamic_cast<platform::AnimatorController*>(assets.LoadDataAsset("data/WorkerAnimator.json"));
    ASSERT_NE(controller, nullptr);
    for (const MaterialKind& kind : materialKinds) {
        SCOPED_TRACE(std::string(kind.name));
        // The kind's member pointer picks its template field, so a kind added to the table is
        // tested here without a change.
        const Tamsel::EntityComponent* prefab = resources->*kind.prefab;
        ASSERT_NE(prefab, nullptr);
        const MaterialComponent* material = prefab->FindComponent<MaterialComponent>();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->materialType, kind.type);
        EXPECT_NE(prefab->gameObject->GetBehaviourInChildren<platform::MeshRenderer>(true), nullptr);

        const platform::AnimatorState* state = nullptr;
        // A kind's strike animation is looked up by state name in the first layer only; at(0)
        // throws if the controller has no layer.
        for (const platform::AnimatorState& s : controller->layers.at(0).states)
            if (s.name == kind.workAnimation) state = &s;
        ASSERT_NE(state, nullptr) << kind.workAnimation;
        EXPECT_TRUE(state->loop);
        EXPECT_EQ(state->speedParameter, "Speed"); // a merged worker strikes faster
        // An assertion rather than an expectation, because the next line reads the first event.
        ASSERT_EQ(state->events.size(), 1u) << "one material per stroke";
        EXPECT_EQ(state->events[0].functionName, AnimationEventHandler::eventName);
    }
}

// Within a site's sequence each kind, in the order it first shows, has more parts, no fewer
// materials and a bigger reward than the one before; the later areas' kinds use the new
// materials, and every part starts off.
TEST_F(ShippedProduction, BuildingSequencesGrowInPartsMaterialsAndReward) {
    // The order within a list is the order of building, and the order of the lists matters too,
    // since the totals below run on from one to the next.
    const std::vector<std::vector<std::string>> sequences = {
        {"Hut", "House", "Tower", "Chapel", "Manor", "Belfry", "Inn", "Bakery", "Smithy", "Guildhall",
         "Clocktower", "TownHall", "Library", "Market", "Abbey", "Cathedral"},
        {"Barn", "Windmill", "Granary", "Watermill", "Boathouse", "Lighthouse", "Harbour", "Ferry",
         "Dockyard", "Wharf", "Pier", "Bridgehouse", "Customhouse"},
        {"Workshop", "Castle", "Forge", "Palace", "Citadel"}};
    // Keeps each name once, at its first appearance: Hut, Hut, House becomes Hut, House. Repeats
    // of a building in the shared list are therefore allowed, while its order is still checked.
    std::vector<std::string> shared;
    for (const Tamsel::EntityComponent* prefab : resources->buildingPrefabs)
        if (std::find(shared.begin(), shared.end(), prefab->gameObject->name) == shared.end())
            shared.push_back(prefab->gameObject->name);
    EXPECT_EQ(shared, sequences[0]);

    // These two are not reset between sequences, so Barn is measured against Cathedral and
    // Workshop against Customhouse. Starting from 0 also means that the first reward must be above
    // zero.
    std::int64_t lastReward = 0;
    size_t lastParts = 0;
    for (const auto& sequence : sequences) {
        // The number of kinds starts again with each sequence, so a later area may open with fewer
        // kinds than the one before ended with.
        size_t lastKinds = 0;
        for (const std::string& name : sequence) {
            SCOPED_TRACE(name);
            const BuildingComponent* building = Building(name);
            ASSERT_NE(building, nullptr);
            // A set, so two entries of the same material count as one kind while the parts of both
            // are added up.
            std::set<MaterialType> kinds;
            size_t parts = 0;
            for (const auto& entry : building->buildingPartsPerMaterialType) {
                EXPECT_NE(FindMaterialKind(entry.materialType), nullptr);
                kinds.insert(entry.materialType);
                for (const platform::SceneObject* part : entry.buildingParts) {
                    ASSERT_NE(part, nullptr);
                    EXPECT_FALSE(part->ActiveSelf());
                    ++parts;
                }
            }
            // Equal numbers of parts or kinds pass; only the reward has to rise at each step.
            EXPECT_GE(parts, lastParts);
            EXPECT_GE(kinds.size(), lastKinds);
            EXPECT_GT(building->reward, lastReward);
            // The position is told by address, which works only because the loop takes each
            // sequence by reference. The second list needs clay, the third both clay and crystal.
            const bool laterArea = &sequence != &sequences[0], lastArea = &sequence == &sequences[2];
            EXPECT_TRUE(!laterArea || kinds.contains(MaterialType::clay));
            EXPECT_TRUE(!lastArea || kinds.contains(MaterialType::crystal));
            lastParts = parts;
            lastKinds = kinds.size();
            lastReward = building->reward;
        }
    }
}

} // namespace
