#pragma once

#include "platform/scene/SceneBehaviour.h"

#include <glm/glm.hpp>

// Shows a bone's matrix relative to this object, as skinning uses it: at start (bind pose) and
// every frame after.
class BoneTest : public platform::SceneBehaviour {
public:
    platform::Transform* bone = nullptr;
    glm::mat4 bindPose{1.0f};
    glm::mat4 pose{1.0f};

    template <class V>
    void Fields(V& v) {
        v("bone", bone);
    }

    void Start() override;
    void Update() override;
    // The bone's world-to-local times this object's local-to-world; identity without a bone.
    glm::mat4 BoneMatrix() const;
};
