// Building the walkable mesh of a level-sized scene, and one crowd step of 50 walking agents.

#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int groundLayer = 10;
constexpr int obstacleLayer = 13;

void Box(platform::Scene& scene, int layer, glm::vec3 position, glm::vec3 size) {
    platform::SceneObject* o = scene.CreateObject("Box");
    o->layer = layer;
    o->transform.localPosition = position;
    o->AddBehaviour<platform::BoxCollider>()->size = size;
}

// A 30 x 30 ground (the shipped level's) with a grid of 16 obstacles.
std::unique_ptr<platform::Scene> Level() {
    platform::Layers::SetName(groundLayer, "Ground");
    platform::Layers::SetName(obstacleLayer, "Obstacle");
    auto scene = std::make_unique<platform::Scene>("bench", true);
    Box(*scene, groundLayer, {0.0f, -0.05f, 0.0f}, {30.0f, 0.1f, 30.0f});
    // Both axes take the positions -9, -3, 3 and 9, so the 2 by 1 footprints leave lanes 4 wide
    // along x and 5 along z.
    for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 4; ++z)
            Box(*scene, obstacleLayer, {-9.0f + 6.0f * x, 0.5f, -9.0f + 6.0f * z}, {2.0f, 1.0f, 1.0f});
    return scene;
}

// The level is made once outside the timed loop, so its set-up does not count towards the cost of
// building the mesh.
void BM_BuildMesh(benchmark::State& state) {
    auto scene = Level();
    for (auto _ : state) {
        auto mesh = platform::NavMesh::Build(*scene);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_BuildMesh)->Unit(benchmark::kMillisecond);

// 50 agents walking back and forth across the level, crossing each other's paths.
void BM_Step50Agents(benchmark::State& state) {
    auto scene = Level();
    platform::Navigation navigation(*scene);
    navigation.Refresh();
    std::vector<platform::NavAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        platform::SceneObject* o = scene->CreateObject("Agent");
        // Two facing rows: even agents start at z 12 and odd ones at z -12, with x rising in half
        // units from -12 to 12.5.
        o->transform.localPosition = {-12.0f + 0.5f * i, 0.0f, i % 2 ? -12.0f : 12.0f};
        agents.push_back(o->AddBehaviour<platform::NavAgent>());
    }
    // Repeated because the first refresh ran before the agents existed.
    navigation.Refresh();
    int frame = 0;
    for (auto _ : state) {
        // Frame 0 passes the test, so agents have a destination before the first step. After that
        // they are redirected every 300 steps, five simulated seconds, and this cost is part of
        // the measured time.
        if (frame++ % 300 == 0)
            for (size_t i = 0; i < agents.size(); ++i) {
                const glm::vec3 p = agents[i]->transform->GetPosition();
                // Mirrors the current position through the origin: agent 0 at (-12, 12) is sent to
                // (12, -12). An agent still on its way is redirected from wherever it stands.
                agents[i]->SetDestination({-p.x, 0.0f, -p.z});
            }
        navigation.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_Step50Agents)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
