/*
 * Keeps a scene's walkers in a Detour crowd over a mesh built from the scene's colliders. Refresh
 * looks at behaviours added since its last scan and rebuilds when a collider on a relevant layer
 * turned up. Step then matches the crowd to the agents' state, advances it and copies position,
 * velocity and heading back to the transforms. An agent's crowdIndex links the two sides and is
 * negative outside the crowd. The installed callbacks share one instance, replaced on each scene
 * load and stepped only while its scene is active and running.
 */
#include "platform/navigation/Navigation.h"

#include "platform/Engine.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int maxAgents = 512;
constexpr float maxAgentRadius = 1.0f;
// How far from the mesh an agent or a destination may be and still be put on it.
constexpr glm::vec3 searchExtents{1.0f, 2.0f, 1.0f};
// A transform further than this from where the last step left it was moved by hand.
constexpr float teleportDistance = 1e-3f;

// Content or code may hand in a negative or NaN value; the crowd would spread it to positions.
float NonNegative(float v) {
    // Infinity becomes 0 as well, so an infinite speed holds the agent still.
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

dtCrowdAgentParams ParamsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = NonNegative(a.radius);
    p.height = std::max(NonNegative(a.height), 0.01f);
    p.maxAcceleration = NonNegative(a.acceleration);
    p.maxSpeed = NonNegative(a.speed);
    // Both ranges scale with the radius: 0.5 gives 4 and 15. The floors keep them above zero for a
    // radius of 0.
    p.collisionQueryRange = std::max(p.radius * 8.0f, 0.1f);
    p.pathOptimizationRange = std::max(p.radius * 30.0f, 0.1f);
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // An agent held at speed 0 has no velocity to choose, yet sampling one for it is the costliest
    // step of the crowd (carriers wait in a crowd at a full pile).
    if (p.maxSpeed <= 0.0f) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

glm::vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}

} // namespace

void Navigation::CrowdFree::operator()(dtCrowd* c) const {
    dtFreeCrowd(c);
}

Navigation::Navigation(Scene& s, NavMeshSettings meshSettings) : scene(s), settings(meshSettings) {}

Navigation::~Navigation() {
    // Agents may outlive this object, so their links to it are cut. They need no removal one by
    // one, as the whole crowd is freed next.
    for (NavAgent* a : agents) {
        a->world = nullptr;
        a->crowdIndex = -1;
    }
    crowd.reset();
    // Destroying an instance that is not the running one must leave the running one in place.
    if (current == this) current = nullptr;
}

bool Navigation::Refresh() {
    const auto& all = scene.Behaviours();
    // Layer names are looked up only when there is something new to look at: this runs every frame.
    if (scanned < all.size()) {
        walkLayer = Layers::NameToLayer(settings.walkableLayerName);
        blockLayer = Layers::NameToLayer(settings.obstacleLayerName);
    }
    // The position is kept between calls, so a behaviour is examined once. This counts on new ones
    // being appended to the end of the list.
    for (; scanned < all.size(); ++scanned) {
        SceneBehaviour* b = all[scanned];
        if (auto* agent = dynamic_cast<NavAgent*>(b)) {
            if (agent->world != this) {
                agent->world = this;
                agents.push_back(agent);
            }
        } else if (dynamic_cast<Collider*>(b)) {
            const int layer = b->gameObject->layer;
            // Without the test for 0, a negative layer could match walkLayer or blockLayer while
            // those are still -1.
            if (layer >= 0 && (layer == walkLayer || layer == blockLayer)) dirty = true;
        }
    }
    if (dirty) Rebuild();
    return HasMesh();
}

// The order matters: agents leave while their indices still belong to the old crowd, and that
// crowd is freed before the mesh it refers to is replaced. Since dirty is cleared first, a failed
// build is not repeated every frame but waits for another relevant collider.
void Navigation::Rebuild() {
    dirty = false;
    for (NavAgent* a : agents)
        Leave(*a);
    crowd.reset();
    mesh = NavMesh::Build(scene, settings);
    if (!mesh) return;
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(maxAgents, maxAgentRadius, mesh->Detour())) {
        crowd.reset();
        return;
    }
    // ParamsOf gives every agent slot 0, so this edited copy governs the whole crowd. The three
    // values set how many velocities are sampled per agent, trading avoidance quality for time.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    for (NavAgent* a : agents)
        Sync(*a);
}

// Needs a crowd and a mesh, which Sync ensures by checking the crowd. If no mesh is near or the
// crowd is full, crowdIndex stays negative and the next Sync tries again.
void Navigation::Join(NavAgent& a) {
    dtPolyRef ref = 0;
    glm::vec3 onMesh;
    const glm::vec3 position = a.transform->GetPosition();
    a.placed = position;
    if (!mesh->FindNearest(position, searchExtents, ref, onMesh)) return;
    const dtCrowdAgentParams params = ParamsOf(a);
    a.crowdIndex = crowd->addAgent(&onMesh.x, &params);
    if (a.crowdIndex >= 0 && a.hasDestination) RequestMove(a);
}

void Navigation::Leave(NavAgent& a) {
    if (a.crowdIndex >= 0 && crowd) crowd->removeAgent(a.crowdIndex);
    a.crowdIndex = -1;
    // The destination is kept, so Join can request it again.
    a.velocity = glm::vec3(0.0f);
}

void Navigation::Sync(NavAgent& a) {
    const bool wanted = crowd && a.IsActiveAndEnabled();
    if (a.crowdIndex >= 0) {
        const glm::vec3 now = a.transform->GetPosition();
        // Compared per axis: a shift of 0.0005 is ignored, one of 0.002 counts. A moved agent that
        // is still wanted leaves and rejoins in this same call, which also plans its path anew.
        const bool moved = glm::any(glm::greaterThan(glm::abs(now - a.placed), glm::vec3(teleportDistance)));
        if (!wanted || moved) {
            Leave(a);
        } else {
            const dtCrowdAgentParams& have = crowd->getAgent(a.crowdIndex)->params;
            const dtCrowdAgentParams want = ParamsOf(a);
            // These four fields are enough, because ParamsOf derives the ranges from the radius
            // and the changing flag from the speed.
            if (have.maxSpeed != want.maxSpeed || have.radius != want.radius ||
                have.maxAcceleration != want.maxAcceleration || have.height != want.height)
                crowd->updateAgentParameters(a.crowdIndex, &want);
            return;
        }
    }
    if (wanted) Join(a);
}

// Must not run while Step is walking the agents, since erasing shifts the list.
void Navigation::Forget(NavAgent& a) {
    Leave(a);
    agents.erase(std::remove(agents.begin(), agents.end(), &a), agents.end());
    a.world = nullptr;
}

void Navigation::RequestMove(NavAgent& a) {
    if (a.crowdIndex < 0 || !crowd) return;
    dtPolyRef ref = 0;
    glm::vec3 onMesh;
    a.destinationOffMesh = !mesh->FindNearest(a.destination, searchExtents, ref, onMesh);
    // Dropping the old target keeps the agent from walking on to its previous destination.
    if (a.destinationOffMesh)
        crowd->resetMoveTarget(a.crowdIndex);
    else
        crowd->requestMoveTarget(a.crowdIndex, ref, &onMesh.x);
}

NavMeshPathStatus Navigation::StatusOf(const NavAgent& a) const {
    if (a.crowdIndex < 0 || !crowd) return NavMeshPathStatus::PathInvalid;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) return NavMeshPathStatus::PathInvalid;
    // Tested before the target's state, so an agent without a destination reports complete
    // whatever an earlier request left behind.
    if (!a.hasDestination) return NavMeshPathStatus::PathComplete;
    if (a.destinationOffMesh || ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
        return NavMeshPathStatus::PathInvalid;
    return ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

bool Navigation::HasWalkableSurface(Scene& s) {
    if (current && &current->GetScene() == &s) return current->Refresh();
    return NavMesh::Build(s) != nullptr;
}

void Navigation::Step(float dt) {
    Refresh();
    if (!crowd) return;
    // Syncing never adds to the list, so it may be walked by index.
    for (NavAgent* a : agents)
        Sync(*a);
    // With a dt of 0 nobody walks, but the loop below still puts agents that just joined onto the
    // mesh.
    if (dt > 0.0f) crowd->update(dt, nullptr);
    for (NavAgent* a : agents) {
        if (a->crowdIndex < 0) continue;
        const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex);
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
        const glm::vec3 position = ToVec(ag->npos);
        a->velocity = ToVec(ag->vel);
        a->transform->SetPosition(position);
        // Read back instead of reusing position, so rounding inside the transform is not taken for
        // a move by hand in the next Sync.
        a->placed = a->transform->GetPosition();
        // Walkers face where they go; a standing one keeps its heading.
        const glm::vec2 flat(a->velocity.x, a->velocity.z);
        // The squared limit means a ground speed of 0.01. Vertical motion is left out, so slopes
        // do not tilt the walker.
        if (glm::dot(flat, flat) > 1e-4f) {
            // Yaw is measured from +Z: a velocity along +X gives atan2(1, 0), a quarter turn.
            const float yaw = std::atan2(flat.x, flat.y);
            a->transform->SetRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
        }
    }
}

void RegisterNavigationTypes() {
    BehaviourRegistry::Register<NavAgent>("NavAgent");
}

namespace {

struct Installed {
    std::unique_ptr<Navigation> navigation;
};

} // namespace

void InstallNavigation(Engine& engine) {
    auto state = std::make_shared<Installed>();
    engine.sceneLoaded.push_back([state](Scene& scene) {
        state->navigation.reset(); // the old scene's mesh and crowd go first
        state->navigation = std::make_unique<Navigation>(scene);
        // Set after the reset above, whose destructor clears the pointer.
        Navigation::current = state->navigation.get();
        state->navigation->Refresh();
    });
    engine.navigationPhase.push_back([state, &engine](float dt) {
        Navigation* nav = state->navigation.get();
        Scene* scene = engine.ActiveScene();
        if (!nav || !scene || !scene->running || &nav->GetScene() != scene) return;
        nav->Step(dt);
    });
}

} // namespace platform
