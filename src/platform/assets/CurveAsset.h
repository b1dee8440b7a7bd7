#pragma once

#include "platform/assets/DataAsset.h"
#include "platform/math/AnimationCurve.h"

namespace platform {

// A curve kept in a file of its own, registered as "AnimationCurve": {"type": "AnimationCurve",
// "keys": [...]}. Fields of type AnimationCurve may name such a file instead of holding keys.
class CurveAsset : public DataAsset {
public:
    AnimationCurve curve;

    template <class V>
    void Fields(V& v) {
        v("keys", curve.keys);
    }
};

} // namespace platform
