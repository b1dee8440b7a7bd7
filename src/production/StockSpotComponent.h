#pragma once

#include "core/IComponent.h"
#include "platform/scene/Transform.h"
#include "production/StockSpotPerMaterialType.h"

#include <vector>

class StockSpotComponent : public Tamsel::IComponent {
public:
    platform::Transform* stockRoot = nullptr;
    int maxLength = 0;    // rows per layer (world z)
    int maxWidth = 0;     // places per row (world x)
    int maxNumbers = 100; // capacity of each pile, flying materials included
    std::vector<StockSpotPerMaterialType> stockSpots;

    template <class V>
    void Fields(V& v) {
        v("stockRoot", stockRoot);
        v("maxLength", maxLength);
        v("maxWidth", maxWidth);
        v("maxNumbers", maxNumbers);
        v("stockSpots", stockSpots);
    }
};
