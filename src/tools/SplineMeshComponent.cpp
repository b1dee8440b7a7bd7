/*
 * Finds the position and rotation at a given distance along a chain of quadratic Bezier curves,
 * each running from a node past its control point to the next node. GetPoint first walks the
 * segments, using up distance until the rest falls inside one, then evaluates that segment's
 * curve. An open spline stops at its last node, while a loop wraps round to the first.
 */
#include "tools/SplineMeshComponent.h"

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"

#include <cmath>
#include <stdexcept>

namespace {

// Segments without a positive length are walked over without using up any distance.
float Length(const SplineNode& node) {
    return node.distanceToNextNode > 0.0f && std::isfinite(node.distanceToNextNode) ? node.distanceToNextNode
                                                                                    : 0.0f;
}

} // namespace

std::string SplineMeshComponent::Describe() const {
    return "SplineMeshComponent '" + (gameObject ? gameObject->name : std::string()) + "'";
}

NodePoint SplineMeshComponent::GetPoint(float distance, glm::vec3 offset) const {
    if (nodes.empty())
        throw std::invalid_argument(Describe() + ": nodes is empty; a spline needs at least one node");
    const int n = static_cast<int>(nodes.size());
    const int last = n - 1;
    int index = 0;
    if (isLoop) {
        // Whole rounds are removed first: distance 70 on a loop of 30 becomes 10.
        if (totalDistance > 0.0f) distance = std::fmod(distance, totalDistance);
        // A whole round of segments that use up nothing would never end the walk.
        int idle = 0;
        // The strict comparison keeps a distance exactly at a segment's end in that segment. With
        // lengths 10 and 20, distance 10 stays on segment 0 with t = 1, and 15 moves to segment 1
        // with 5 left, so t = 0.25.
        while (distance - nodes[static_cast<size_t>(index)].distanceToNextNode > 0.0f && idle < n) {
            const float length = Length(nodes[static_cast<size_t>(index)]);
            distance -= length;
            idle = length > 0.0f ? 0 : idle + 1;
            index = (index + 1) % n;
        }
    } else if (distance >= totalDistance) {
        // Here next is the last node as well, so with no length of its own t is 0 and the result
        // is exactly that node's position.
        index = last;
    } else {
        while (distance - nodes[static_cast<size_t>(index)].distanceToNextNode > 0.0f) {
            distance -= Length(nodes[static_cast<size_t>(index)]);
            // Stops the index from running off the array when totalDistance is larger than the sum
            // of the segments.
            if (index == last) break;
            ++index;
        }
    }
    const int next = isLoop ? (index + 1) % n : std::min(index + 1, last);
    const SplineNode& node = nodes[static_cast<size_t>(index)];
    const SplineNode& to = nodes[static_cast<size_t>(next)];
    const auto need = [&](const platform::Transform* t, int at, const char* field) {
        if (!t)
            throw std::invalid_argument(Describe() + ": nodes[" + std::to_string(at) + "]." + field +
                                        " is not set");
    };
    // Checked before any is dereferenced. The control point of the next node plays no part in this
    // segment and may be unset.
    need(node.nodeTransform, index, "nodeTransform");
    need(node.controlPoint, index, "controlPoint");
    need(to.nodeTransform, next, "nodeTransform");

    const float length = Length(node);
    // The share of the segment's stored length is used directly as the curve parameter, so points
    // are evenly spaced in t, not necessarily along the curve.
    const float t = length > 0.0f ? distance / length : 0.0f;
    const glm::vec3 p0 = node.nodeTransform->GetPosition() + offset;
    const glm::vec3 p1 = node.controlPoint->GetPosition() + offset;
    const glm::vec3 p2 = to.nodeTransform->GetPosition() + offset;
    const float u = 1.0f - t;
    NodePoint point;
    // The weights add up to 1, so the offset shared by all three points simply shifts the result.
    // At t = 0.5 they are 0.25, 0.5 and 0.25.
    point.position = u * u * p0 + 2.0f * t * u * p1 + t * t * p2;
    // The rotation blends the two end nodes only; the control point bends the path but does not
    // turn the result.
    point.rotation = platform::Nlerp(node.nodeTransform->GetRotation(), to.nodeTransform->GetRotation(),
                                     platform::Clamp01(t));
    return point;
}
