#pragma once

#include "core/IComponent.h"
#include "platform/animation/Animator.h"
#include "production/BuildingPartsPerMaterialType.h"

#include <cstdint>
#include <vector>

class BuildingComponent : public Tamsel::IComponent {
public:
    platform::Animator* animator = nullptr;                                 // read by nothing
    std::vector<BuildingPartsPerMaterialType> buildingPartsPerMaterialType; // order of the saved lists
    bool isClear = false;
    std::int64_t reward = 1000000; // paid when this building is finished

    template <class V>
    void Fields(V& v) {
        v("animator", animator);
        v("buildingPartsPerMaterialType", buildingPartsPerMaterialType);
        v("isClear", isClear);
        v("reward", reward);
    }
};
