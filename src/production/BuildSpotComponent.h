#pragma once

#include "core/EntityComponent.h"
#include "core/IComponent.h"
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
    }
};
