#pragma once

#include "tools/SplineLoopSet.h"

#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace platform {
class AnimationCurve;
class Mesh;
} // namespace platform

class SplineMeshComponent;

// Builds a mesh by extruding the profile ring of a SplineMeshComponent's shape along its spline.
class SplineMeshGenerator {
public:
    static constexpr int maxRings = 1 << 20;

    // Rebuilds `mesh` and returns it. Throws std::invalid_argument for a spline that cannot be
    // walked (no nodes, a density that is not positive, or one that would make more than
    // maxRings rings). Allocates the rings and the mesh arrays.
    static platform::Mesh* GenerateMeshData(const SplineMeshComponent& spline, platform::Mesh* mesh);

    // One ring every splineDensity from 0 while below totalDistance, then one at totalDistance.
    static std::vector<SplineLoopSet> CalculateAllLoopSet(const SplineMeshComponent& spline,
                                                          const SplineLoopSet& loopSet);
    static SplineLoopSet CalculateLoopSetPosition(const SplineLoopSet& model, glm::vec3 offset,
                                                  glm::quat rotation);

    // One vertex per key of `shape`: across by the key's time, up by its value.
    static SplineLoopSet CalculateShapeLoopSet(const platform::AnimationCurve& shape, float width,
                                               float height);
    // Consecutive rings joined by two triangles per profile segment; no rings leave the mesh as it was.
    static void ExportLoopsetsToMesh(const std::vector<SplineLoopSet>& rings, platform::Mesh& mesh);
};
