#pragma once

#include "platform/scene/Transform.h"

// One slot of a building spot (parallel to the work spot's slots).
struct BuildingElement {
    platform::Transform* toolRoot = nullptr;
    platform::Transform* getMaterialRoot = nullptr;
    float powerCount = 0.0f; // work done towards the next part

    template <class V>
    void Fields(V& v) {
        v("toolRoot", toolRoot);
        v("getMaterialRoot", getMaterialRoot);
    }
};
