#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {

// A physics body record. Our physics answers queries only and simulates nothing, so the values are
// kept for content and read by no system.
class Rigidbody : public SceneBehaviour {
public:
    float mass = 1.0f;
    bool isKinematic = true;
    bool useGravity = false;

    template <class V>
    void Fields(V& v) {
        v("mass", mass);
        v("isKinematic", isKinematic);
        v("useGravity", useGravity);
    }
};

} // namespace platform
