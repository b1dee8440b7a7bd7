#pragma once

#include "platform/scene/Transform.h"
#include "production/BreakMaterial.h"

// One slot of a material creating spot (parallel to the work spot's slots).
struct MaterialCreatingElement {
    BreakMaterial* breakMaterial = nullptr;
    platform::Transform* toolRoot = nullptr;
    float moveTimeCount = 0.0f; // reproduction clock of a broken object
    float movePeriod = 0.0f;
    int moveCount = 0; // hits since the object last regrew
    bool pleasuring = false;

    template <class V>
    void Fields(V& v) {
        v("breakMaterial", breakMaterial);
        v("toolRoot", toolRoot);
        v("movePeriod", movePeriod);
        v("pleasuring", pleasuring);
    }
};
