#pragma once

#include "platform/scene/SceneObject.h"
#include "production/BreakType.h"

// The look of a breakable object at one stage of damage.
struct GraphicPerBreakType {
    BreakType breakType = BreakType::Normal;
    platform::SceneObject* graphic = nullptr;

    template <class V>
    void Fields(V& v) {
        v("breakType", breakType);
        v("graphic", graphic);
    }
};
