/*
 * Computes the matrix that takes points from this object's local space through world space into
 * the bone's local space.
 */
#include "tools/BoneTest.h"

#include "platform/scene/Transform.h"

void BoneTest::Start() {
    bindPose = BoneMatrix();
}

void BoneTest::Update() {
    pose = BoneMatrix();
}

glm::mat4 BoneTest::BoneMatrix() const {
    if (!bone) return glm::mat4(1.0f);
    return bone->WorldToLocalMatrix() * transform->LocalToWorldMatrix();
}
