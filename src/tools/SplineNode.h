#pragma once

namespace platform {
class Transform;
}

// One node of a spline: where it lies and turns, and the Bezier control point of the segment
// from it to the next node.
struct SplineNode {
    platform::Transform* nodeTransform = nullptr;
    platform::Transform* controlPoint = nullptr;
    float distanceToNextNode = 0.0f; // measured by a tool; only read here

    template <class V>
    void Fields(V& v) {
        v("nodeTransform", nodeTransform);
        v("controlPoint", controlPoint);
        v("distanceToNextNode", distanceToNextNode);
    }
};
