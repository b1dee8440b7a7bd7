#pragma once

#include "core/EntityComponent.h"
#include "core/IComponent.h"
#include "platform/scene/Transform.h"
#include "production/CarryingData.h"

#include <vector>

class MaterialComponent;

class MaterialCarryingComponent : public Tamsel::IComponent {
public:
    platform::Transform* startSpot = nullptr; // where carriers are put down
    Tamsel::EntityComponent* targetGetSpot = nullptr;
    Tamsel::EntityComponent* targetGiveSpot = nullptr;
    std::vector<CarryingData> carryingDatas; // one per slot
    std::vector<MaterialComponent*> giveMaterials;
    bool isStopping = false;

    // Every carrier is put down there: a post without it has no slot to take one.
    static constexpr const char* requiredFields[] = {"startSpot"};

    template <class V>
    void Fields(V& v) {
        v("startSpot", startSpot);
        v("targetGetSpot", targetGetSpot);
        v("targetGiveSpot", targetGiveSpot);
    }
};
