/*
 * Sweeps a flat profile along a spline and writes the result into a mesh. GenerateMeshData turns
 * the keys of the shape curve into one ring in the xy plane, has a moved and turned copy of it
 * made at every step along the spline, then joins the copies with triangles. The functions share
 * no state; each hands its result to the next. The triangle indices are worked out from the size
 * of the first ring, so all rings must have the same number of vertices, as copies of one profile
 * do.
 */
#include "tools/SplineMeshGenerator.h"

#include "platform/math/AnimationCurve.h"
#include "platform/render/Mesh.h"
#include "tools/SplineMeshComponent.h"

#include <cmath>
#include <stdexcept>

platform::Mesh* SplineMeshGenerator::GenerateMeshData(const SplineMeshComponent& spline,
                                                      platform::Mesh* mesh) {
    if (!mesh) throw std::invalid_argument(spline.Describe() + ": no mesh to build into");
    const SplineLoopSet profile =
        CalculateShapeLoopSet(spline.shape, spline.splineWidth, spline.splineHeight);
    // The mesh is first touched here, after every ring exists, so a spline refused on the way
    // leaves the old contents in place.
    ExportLoopsetsToMesh(CalculateAllLoopSet(spline, profile), *mesh);
    return mesh;
}

std::vector<SplineLoopSet> SplineMeshGenerator::CalculateAllLoopSet(const SplineMeshComponent& spline,
                                                                    const SplineLoopSet& loopSet) {
    if (spline.nodes.empty())
        throw std::invalid_argument(spline.Describe() + ": nodes is empty; a spline needs at least one node");
    // Written as a negated comparison so that NaN is refused too. A step of 0 would never move the
    // walk below forward.
    if (!(spline.splineDensity > 0.0f) || !std::isfinite(spline.splineDensity))
        throw std::invalid_argument(spline.Describe() + ": splineDensity is " +
                                    std::to_string(spline.splineDensity) + "; expected a distance above 0");
    // A density that small next to the length would make rings past any use, and long before the
    // sum stops growing (about 2^23 steps) the walk would take minutes.
    if (spline.totalDistance / spline.splineDensity > static_cast<float>(maxRings))
        throw std::invalid_argument(
            spline.Describe() + ": splineDensity " + std::to_string(spline.splineDensity) +
            " is too small for totalDistance " + std::to_string(spline.totalDistance) + " (more than " +
            std::to_string(maxRings) + " rings)");
    std::vector<SplineLoopSet> rings;
    // Accumulated by float addition, as the ring spacing is defined.
    for (float d = 0.0f; d < spline.totalDistance; d += spline.splineDensity) {
        // With totalDistance 1 and splineDensity 0.4 the loop places rings at 0, 0.4 and 0.8, and
        // the ring at 1 is added after it.
        const NodePoint point = spline.GetPoint(d, glm::vec3(0.0f));
        rings.push_back(CalculateLoopSetPosition(loopSet, point.position, point.rotation));
    }
    // The last gap may be shorter than the others. A spline of length 0 gets this ring alone,
    // which makes vertices but no triangles.
    const NodePoint end = spline.GetPoint(spline.totalDistance, glm::vec3(0.0f));
    rings.push_back(CalculateLoopSetPosition(loopSet, end.position, end.rotation));
    return rings;
}

SplineLoopSet SplineMeshGenerator::CalculateLoopSetPosition(const SplineLoopSet& model, glm::vec3 offset,
                                                            glm::quat rotation) {
    SplineLoopSet ring;
    ring.positions.reserve(model.positions.size());
    for (const glm::vec3& p : model.positions)
        ring.positions.push_back(offset + rotation * p);
    ring.normals.assign(model.positions.size(), rotation * glm::vec3(0.0f, 1.0f, 0.0f));
    ring.uvs = model.uvs;
    return ring;
}

SplineLoopSet SplineMeshGenerator::CalculateShapeLoopSet(const platform::AnimationCurve& shape, float width,
                                                         float height) {
    SplineLoopSet ring;
    for (const platform::Keyframe& key : shape.keys) {
        // Centres the profile on the spline: with width 2, a key at time 0 lands at x -1 and a key
        // at time 1 at x 1. The u coordinate below is centred too but not scaled by width.
        ring.positions.emplace_back((key.time - 0.5f) * width, key.value * height, 0.0f);
        ring.normals.emplace_back(0.0f, 1.0f, 0.0f);
        ring.uvs.emplace_back(key.time - 0.5f, 0.5f);
    }
    return ring;
}

void SplineMeshGenerator::ExportLoopsetsToMesh(const std::vector<SplineLoopSet>& rings,
                                               platform::Mesh& mesh) {
    if (rings.empty()) return;
    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec2> uvs;
    for (const SplineLoopSet& ring : rings) {
        vertices.insert(vertices.end(), ring.positions.begin(), ring.positions.end());
        normals.insert(normals.end(), ring.normals.begin(), ring.normals.end());
        uvs.insert(uvs.end(), ring.uvs.begin(), ring.uvs.end());
    }
    const std::uint32_t m = static_cast<std::uint32_t>(rings.front().positions.size());
    std::vector<std::uint32_t> triangles;
    // m of 0 would keep a from advancing, and a single vertex has no segment to join, so both skip
    // the loop. Two rings of 3 vertices give 6 in all: only a = 0 passes, and its two segments
    // make four triangles.
    for (std::uint32_t a = 0; m >= 2 && a + 2 * m <= vertices.size(); a += m) {
        const std::uint32_t b = a + m;
        for (std::uint32_t j = 0; j + 1 < m; ++j) {
            // Vertex j has the same place in both rings, so the four corners are a + j, a + j + 1
            // and the same two from b. With m = 3 the first segment gives (0, 3, 1) and (3, 4, 1);
            // both triangles wind the same way.
            triangles.insert(triangles.end(), {a + j, b + j, a + j + 1});
            triangles.insert(triangles.end(), {b + j, b + j + 1, a + j + 1});
        }
    }
    mesh.Clear();
    mesh.vertices = std::move(vertices);
    mesh.normals = std::move(normals);
    mesh.uvs = std::move(uvs);
    mesh.triangles = std::move(triangles);
    mesh.RecalculateBounds();
    mesh.RecalculateNormals();
}
