#pragma once

#include "core/IComponent.h"
#include "production/BuildingPartsPerMaterialType.h"

#include <vector>

class BuildingComponent : public Tamsel::IComponent {
public:
    // animator: added with the animator
    std::vector<BuildingPartsPerMaterialType> buildingPartsPerMaterialType; // order of the saved lists
    bool isClear = false;

    template <class V>
    void Fields(V& v) {
        v("buildingPartsPerMaterialType", buildingPartsPerMaterialType);
        v("isClear", isClear);
    }
};
