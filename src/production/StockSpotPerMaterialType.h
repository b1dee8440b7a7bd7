#pragma once

#include "platform/scene/Transform.h"
#include "production/MaterialType.h"

#include <vector>

class MaterialComponent;

// One pile of a stock spot.
struct StockSpotPerMaterialType {
    MaterialType materialType = MaterialType::wood;
    platform::Transform* stockRoot = nullptr;
    std::vector<MaterialComponent*> materials;       // settled; the index is the place number
    std::vector<MaterialComponent*> effectMaterials; // flying onto the pile

    template <class V>
    void Fields(V& v) {
        v("materialType", materialType);
        v("stockRoot", stockRoot);
    }
};
