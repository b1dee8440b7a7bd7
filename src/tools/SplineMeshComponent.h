#pragma once

#include "platform/math/AnimationCurve.h"
#include "platform/scene/SceneBehaviour.h"
#include "tools/NodePoint.h"
#include "tools/SplineNode.h"

#include <vector>

#include <string>

namespace platform {
class MeshRenderer;
}

// A spline of quadratic Bezier segments, node to node, and the settings of the mesh extruded
// along it (SplineMeshGenerator builds it). Distances are data measured by a tool.
class SplineMeshComponent : public platform::SceneBehaviour {
public:
    platform::MeshRenderer* meshFilter = nullptr; // shows the mesh (our renderers hold their mesh)
    platform::MeshRenderer* meshRenderer = nullptr;
    std::vector<SplineNode> nodes;
    float splineWidth = 1.0f;
    float splineHeight = 1.0f;
    float splineDensity = 0.2f; // distance along the spline between two rings
    bool isLoop = false;
    float totalDistance = 0.0f;
    platform::AnimationCurve shape = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f);
    float nodeSize = 0.5f; // handle size in editors

    template <class V>
    void Fields(V& v) {
        v("meshFilter", meshFilter);
        v("meshRenderer", meshRenderer);
        v("nodes", nodes);
        v("splineWidth", splineWidth);
        v("splineHeight", splineHeight);
        v("splineDensity", splineDensity);
        v("isLoop", isLoop);
        v("totalDistance", totalDistance);
        v("shape", shape);
        v("nodeSize", nodeSize);
    }

    // The point `distance` along the spline, every control point moved by `offset`. Throws
    // std::invalid_argument when there are no nodes or a node it needs lacks a transform. A
    // segment of length 0 (or less) is evaluated at its start.
    NodePoint GetPoint(float distance, glm::vec3 offset) const;

    // "SplineMeshComponent 'name'" for messages.
    std::string Describe() const;
};
