#include "tools/SplineMeshComponent.h"
#include "tools/SplineMeshGenerator.h"

#include "platform/render/Mesh.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SplineMeshTest : public ::testing::Test {
protected:
    platform::Scene scene{"splines", true};
    SplineMeshComponent* spline = scene.CreateObject("road")->AddBehaviour<SplineMeshComponent>();

    platform::Transform* Point(glm::vec3 at) {
        platform::Transform* t = &scene.CreateObject("point")->transform;
        t->localPosition = at;
        return t;
    }
    // A node at `at` whose segment bends through `control`.
    void Node(glm::vec3 at, glm::vec3 control, float length) {
        spline->nodes.push_back({Point(at), Point(control), length});
    }
    // Along +x: nodes every `length` with the control points halfway (straight segments).
    void Straight(int count, float length) {
        for (int i = 0; i < count; ++i)
            Node({i * length, 0, 0}, {(i + 0.5f) * length, 0, 0}, length);
        spline->totalDistance = (count - 1) * length;
    }
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << actual.x << ", " << actual.y << ", " << actual.z;
}

} // namespace

TEST_F(SplineMeshTest, PointsFollowTheBezierOfTheirSegment) {
    Straight(2, 10.0f);
    ExpectNear(spline->GetPoint(5.0f, {}).position, {5, 0, 0});
    ExpectNear(spline->GetPoint(5.0f, {0, 1, 0}).position, {5, 1, 0});
    // Beyond the end an open spline stays on its last node's segment.
    ExpectNear(spline->GetPoint(10.0f, {}).position, {10, 0, 0});

    // A bent segment: (1-t)^2 P0 + 2t(1-t) P1 + t^2 P2 at t = 0.5, and the rotation half way.
    spline->nodes.clear();
    Node({0, 0, 0}, {0, 0, 4}, 8.0f);
    Node({4, 0, 4}, {8, 0, 4}, 8.0f);
    spline->nodes[1].nodeTransform->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    spline->totalDistance = 8.0f;
    const NodePoint p = spline->GetPoint(4.0f, {});
    ExpectNear(p.position, {1, 0, 3});
    EXPECT_NEAR(glm::degrees(glm::angle(p.rotation)), 45.0f, 1e-3f);
}

TEST_F(SplineMeshTest, ALoopWrapsItsDistanceAroundTheTotal) {
    Straight(3, 4.0f);
    spline->isLoop = true;
    spline->totalDistance = 12.0f;
    ExpectNear(spline->GetPoint(13.0f, {}).position, spline->GetPoint(1.0f, {}).position);
    ExpectNear(spline->GetPoint(5.0f, {}).position, {5, 0, 0});
    // The last segment runs back from the last node to the first.
    // from (8, 0, 0) bending through (10, 0, 0) back to (0, 0, 0): half way is at x = 7.
    ExpectNear(spline->GetPoint(10.0f, {}).position, {7, 0, 0});
}

TEST_F(SplineMeshTest, RingsEveryDensityPlusOneAtTheEnd) {
    struct Case {
        float total, density;
        size_t rings;
    };
    // 0.2 added five times gives exactly 1.0 in float, which ends the walk: 0 … 0.8 and 1.0.
    for (Case c : {Case{1.0f, 0.2f, 6}, Case{3.0f, 1.0f, 4}, Case{0.0f, 1.0f, 1}}) {
        SCOPED_TRACE(c.total);
        spline->nodes.clear();
        Straight(2, std::max(c.total, 1.0f));
        spline->totalDistance = c.total;
        spline->splineDensity = c.density;
        EXPECT_EQ(SplineMeshGenerator::CalculateAllLoopSet(*spline, {}).size(), c.rings);
    }
}

TEST_F(SplineMeshTest, ThreeKeysOnFourRingsMakeTwelveVerticesAndTwelveTriangles) {
    Straight(2, 3.0f);
    spline->splineDensity = 1.0f;
    spline->splineWidth = 2.0f;
    spline->shape = platform::AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
    platform::Mesh mesh;
    mesh.tangents.assign(3, glm::vec4(1.0f)); // stale data goes
    EXPECT_EQ(SplineMeshGenerator::GenerateMeshData(*spline, &mesh), &mesh);
    EXPECT_EQ(mesh.vertices.size(), 12u);
    EXPECT_EQ(mesh.uvs.size(), 12u);
    EXPECT_EQ(mesh.triangles.size(), 12u * 3u);
    EXPECT_TRUE(mesh.tangents.empty());
    EXPECT_TRUE(mesh.HasValidTriangles());
    // Ring r, key j is vertex r * 3 + j; with unturned nodes the profile lies in the xy plane.
    ExpectNear(mesh.vertices[0], {-1, 0, 0});
    ExpectNear(mesh.vertices[1], {0, 1, 0});
    ExpectNear(mesh.vertices[3 * 3 + 2], {3 + 1, 0, 0});
    const std::uint32_t first[] = {0, 3, 1, 3, 4, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.triangles[static_cast<size_t>(i)], first[i]);
    EXPECT_FLOAT_EQ(mesh.uvs[2].x, 0.5f);
    EXPECT_EQ(mesh.normals.size(), 12u); // recomputed from the triangles
    ExpectNear(mesh.bounds.Size(), {5, 1, 0});
}

TEST_F(SplineMeshTest, SplinesThatCannotBeWalkedAreRefusedByName) {
    struct Case {
        const char* what;
        int nodes;
        float density;
        float total;
        const char* field;
    };
    const Case cases[] = {
        {"no nodes", 0, 0.2f, 1.0f, "nodes"},
        {"zero density", 2, 0.0f, 1.0f, "splineDensity"},
        {"negative density", 2, -1.0f, 1.0f, "splineDensity"},
        {"density lost in the total", 2, 1e-3f, 1e6f, "splineDensity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spline->nodes.clear();
        if (c.nodes) Straight(c.nodes, 1.0f);
        spline->splineDensity = c.density;
        spline->totalDistance = c.total;
        platform::Mesh mesh;
        try {
            SplineMeshGenerator::GenerateMeshData(*spline, &mesh);
            ADD_FAILURE() << "built";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("'road'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
        }
        EXPECT_TRUE(mesh.vertices.empty());
    }
    spline->nodes.clear();
    EXPECT_THROW(spline->GetPoint(0.0f, {}), std::invalid_argument);
}

TEST_F(SplineMeshTest, SegmentsOfLengthZeroGiveFinitePointsAndEndTheWalk) {
    Straight(3, 2.0f);
    for (SplineNode& n : spline->nodes)
        n.distanceToNextNode = 0.0f;
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        spline->isLoop = loop;
        spline->totalDistance = loop ? 0.0f : 4.0f;
        for (float d : {0.0f, 1.0f, 4.0f}) {
            const glm::vec3 p = spline->GetPoint(d, {}).position;
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
        }
        spline->totalDistance = 4.0f;
        const glm::vec3 p = spline->GetPoint(3.0f, {}).position; // a loop of zero-length segments
        EXPECT_TRUE(std::isfinite(p.x)) << p.x;
    }
}
