#pragma once

#include "core/EntityComponent.h"
#include "core/IComponent.h"
#include "game/ResourcesData.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "production/BuildingComponent.h"
#include "production/BuildingElement.h"

#include <vector>

class BuildSpotComponent : public Tamsel::IComponent {
public:
    Tamsel::EntityComponent* targetMaterialSpot = nullptr; // the stock spot feeding the building
    std::vector<BuildingElement> buildingElements;         // one per slot
    std::vector<platform::SceneObject*> clearEffects;      // shown during the celebration
    float buildPower = 5.0f;                               // work per part
    int maxStockNumbers = 10;
    platform::Transform* getMaterialTransform = nullptr;
    platform::Transform* buildingTransform = nullptr; // where the spot's building stands
    bool isWaiting = false;                           // celebrating
    float clearTimeCount = 0.0f;
    BuildingComponent* currentBuilding = nullptr;
    int level = 0; // buildings finished here
    // This site's buildings by level, used cyclically; empty: ResourcesData.buildingPrefabs, so a
    // level made before sites had their own sequence plays unchanged.
    std::vector<Tamsel::EntityComponent*> buildingPrefabs;

    // The sequence this site builds: its own, or the shared one (none without resources).
    const std::vector<Tamsel::EntityComponent*>& BuildingSequence(const ResourcesData* resources) const {
        static const std::vector<Tamsel::EntityComponent*> none;
        if (!buildingPrefabs.empty()) return buildingPrefabs;
        return resources ? resources->buildingPrefabs : none;
    }

    // The template of the building at `level` (level mod the sequence's length, negative levels
    // too), or none when the sequence is empty.
    Tamsel::EntityComponent* BuildingPrefabAt(int atLevel, const ResourcesData* resources) const {
        const auto& sequence = BuildingSequence(resources);
        const int count = static_cast<int>(sequence.size());
        if (count == 0) return nullptr;
        const int index = ((atLevel % count) + count) % count;
        return sequence[static_cast<size_t>(index)];
    }

    template <class V>
    void Fields(V& v) {
        v("targetMaterialSpot", targetMaterialSpot);
        v("buildingElements", buildingElements);
        v("clearEffects", clearEffects);
        v("buildPower", buildPower);
        v("maxStockNumbers", maxStockNumbers);
        v("getMaterialTransform", getMaterialTransform);
        v("buildingTransform", buildingTransform);
        v("currentBuilding", currentBuilding);
        v("level", level);
        v("buildingPrefabs", buildingPrefabs);
    }
};
