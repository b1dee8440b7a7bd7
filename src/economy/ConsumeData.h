#pragma once

#include "economy/ApplyType.h"
#include "platform/math/AnimationCurve.h"

// One price rule of an upgrade line; applies from level applyStartNumber on.
struct ConsumeData {
    ApplyType applyType = ApplyType::Curve;
    int applyStartNumber = 0;
    float applyNumber = 0.0f;       // factor (Multiply) or amount (Addition)
    platform::AnimationCurve curve; // Curve: evaluated at level / 100

    template <class V>
    void Fields(V& v) {
        v("applyType", applyType);
        v("applyStartNumber", applyStartNumber);
        v("applyNumber", applyNumber);
        v("curve", curve);
    }
};
