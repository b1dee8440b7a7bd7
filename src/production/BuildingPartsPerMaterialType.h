#pragma once

#include "platform/scene/SceneObject.h"
#include "production/MaterialType.h"

#include <vector>

// The parts of a building one material type builds, in build order.
struct BuildingPartsPerMaterialType {
    MaterialType materialType = MaterialType::wood;
    std::vector<platform::SceneObject*> buildingParts;

    template <class V>
    void Fields(V& v) {
        v("materialType", materialType);
        v("buildingParts", buildingParts);
    }
};
