/*
 * Stores a pose relative to the parent and computes world values by walking up the parent chain on
 * each call, with nothing cached. World setters convert through the parent's inverse and write the
 * local fields. SetParent keeps the parent pointer and the children lists consistent, then
 * notifies the owning object so that active flags and waking follow the new place in the tree.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

namespace platform {

// Applied to a point, this scales first, then rotates, then translates.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    for (const Transform* p = parent; p; p = p->parent)
        m = p->LocalMatrix() * m;
    return m;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::GetPosition() const {
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

glm::quat Transform::GetRotation() const {
    glm::quat q = localRotation;
    for (const Transform* p = parent; p; p = p->parent)
        q = p->localRotation * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left: a parent turned 90 degrees and a target of 120 about the same axis give 30.
    // Normalizing keeps rounding errors from building up.
    localRotation = parent ? glm::normalize(glm::inverse(parent->GetRotation()) * world) : world;
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

// Multiplies scales per axis and ignores rotation, so it is approximate when a rotated object sits
// under a non-uniformly scaled parent.
glm::vec3 Transform::GetLossyScale() const {
    glm::vec3 s = localScale;
    for (const Transform* p = parent; p; p = p->parent)
        s *= p->localScale;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Uses rotation alone: position and scale have no effect, and a unit vector keeps its length.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return GetRotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(GetRotation()) * world;
}

// Counts the transform itself as its own child.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // An unchanged parent returns early, without a notification or a move to the end of the
    // sibling list.
    if (newParent == parent) return;
    // Without children the only descendant is the object itself: no walk up a deep chain.
    if (newParent && (newParent == this || (!children.empty() && newParent->IsChildOf(this))))
        throw std::invalid_argument("Transform::SetParent: '" +
                                    (gameObject ? gameObject->name : std::string()) +
                                    "' cannot become a child of its own descendant");
    // The world pose costs a walk up the chain; only a move that keeps it needs it.
    glm::vec3 worldPos{0.0f}, worldScale{1.0f};
    glm::quat worldRot{1.0f, 0.0f, 0.0f, 0.0f};
    // Must be read while the old parent is still linked, as the getters walk that chain.
    if (worldPositionStays) {
        worldPos = GetPosition();
        worldRot = GetRotation();
        worldScale = GetLossyScale();
    }
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = parent ? parent->GetLossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of 3 gives local 2. On an axis where the parent's
        // scale is 0, the world value is stored as it is to avoid dividing by zero.
        for (int i = 0; i < 3; ++i)
            localScale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
    }
    // Comes last because it may run Awake, which then sees the final links and pose.
    if (gameObject) gameObject->OnHierarchyChanged();
}

// Looks at direct children only and returns the first exact match in child order, active or not.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children)
        if (c->gameObject && c->gameObject->name == childName) return c;
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent)
        t = t->parent;
    return t;
}

} // namespace platform

#include "platform/math/Math.h"

namespace platform {

// Describes the world rotation, parents included, not localRotation.
glm::vec3 Transform::GetEulerAngles() const {
    return EulerAngles(GetRotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(Euler(degrees));
}

} // namespace platform
