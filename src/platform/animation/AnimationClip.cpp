/*
 * Drives the local position, rotation and scale of transforms below a root object from keyframe
 * curves. SetCurve admits only the property names in Parse's table, and SampleAnimation puts each
 * binding through the same table again, because the public curve list can also be filled directly.
 * Position and scale values go straight to the transform, while rotation parts are collected and
 * written back after the last curve.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/scene/SceneObject.h"

#include <map>
#include <stdexcept>

namespace platform {

namespace {

struct Property {
    enum Kind { Position, Rotation, Scale } kind;
    int component;
};

// On an unknown name `out` is left as it was, so the result must be tested before `out` is read.
bool Parse(std::string_view name, Property& out) {
    static const std::map<std::string_view, Property, std::less<>> known = {
        {"localPosition.x", {Property::Position, 0}}, {"localPosition.y", {Property::Position, 1}},
        {"localPosition.z", {Property::Position, 2}}, {"localRotation.x", {Property::Rotation, 0}},
        {"localRotation.y", {Property::Rotation, 1}}, {"localRotation.z", {Property::Rotation, 2}},
        {"localRotation.w", {Property::Rotation, 3}}, {"localScale.x", {Property::Scale, 0}},
        {"localScale.y", {Property::Scale, 1}},       {"localScale.z", {Property::Scale, 2}},
    };
    auto it = known.find(name);
    if (it == known.end()) return false;
    out = it->second;
    return true;
}

// Takes one child name per round: "a/b" looks up a under the root, then b under a. An empty path
// gives the root itself, and a null from Find ends the walk with null.
Transform* FindPath(Transform* root, std::string_view path) {
    Transform* at = root;
    while (at && !path.empty()) {
        const size_t slash = path.find('/');
        at = at->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

} // namespace

bool AnimationClip::IsKnownProperty(std::string_view propertyName) {
    Property p;
    return Parse(propertyName, p);
}

void AnimationClip::SetCurve(std::string path, std::string propertyName, AnimationCurve curve) {
    if (!IsKnownProperty(propertyName))
        throw std::invalid_argument("AnimationClip '" + name + "': no property '" + propertyName +
                                    "' to animate (localPosition, localRotation or localScale .x/.y/.z/.w)");
    for (AnimationCurveBinding& b : curves)
        if (b.path == path && b.propertyName == propertyName) {
            b.curve = std::move(curve);
            return;
        }
    curves.push_back({std::move(path), std::move(propertyName), std::move(curve)});
}

void AnimationClip::SampleAnimation(SceneObject* root, float time) const {
    if (!root) return;
    // Rotations are gathered per transform first: their parts only make sense together.
    std::map<Transform*, glm::quat> rotations;
    for (const AnimationCurveBinding& b : curves) {
        Property p;
        Transform* target = FindPath(&root->transform, b.path);
        if (!target || !Parse(b.propertyName, p)) continue;
        const float value = b.curve.Evaluate(time);
        switch (p.kind) {
        case Property::Position:
            target->localPosition[p.component] = value;
            break;
        case Property::Scale:
            target->localScale[p.component] = value;
            break;
        case Property::Rotation: {
            // Only the first rotation curve of a transform seeds the entry with its current
            // rotation; for later parts emplace changes nothing, so the values already gathered
            // survive.
            auto [it, fresh] = rotations.emplace(target, target->localRotation);
            it->second[p.component] = value;
            break;
        }
        }
    }
    for (auto& [target, q] : rotations) {
        const float length = glm::length(q);
        // A quaternion of length 0 cannot be normalised, so the transform then keeps the rotation
        // it had.
        if (length > 0.0f) target->localRotation = q / length;
    }
}

} // namespace platform
