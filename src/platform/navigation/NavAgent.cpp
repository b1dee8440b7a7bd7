/*
 * Gives a walker its controls over the scene's crowd. The calls that depend on crowd state go
 * through Synced, which picks the navigation, refreshes it and updates this agent in it, so
 * crowdIndex is read only after that.
 */
#include "platform/navigation/NavAgent.h"

#include "platform/navigation/Navigation.h"
#include "platform/scene/SceneObject.h"

namespace platform {

NavAgent::~NavAgent() {
    if (world) world->Forget(*this);
}

Navigation* NavAgent::Synced() {
    Navigation* nav = world;
    // An agent with no world yet takes the current navigation only if its own object belongs to
    // that navigation's scene.
    if (!nav && Navigation::current && gameObject && gameObject->scene == &Navigation::current->GetScene())
        nav = Navigation::current;
    if (!nav) return nullptr;
    nav->Refresh();
    nav->Sync(*this);
    return nav;
}

void NavAgent::SetEnabled(bool value) {
    enabled = value;
    Synced();
}

glm::vec3 NavAgent::GetDestination() const {
    if (hasDestination) return destination;
    return transform ? transform->GetPosition() : glm::vec3(0.0f);
}

bool NavAgent::SetDestination(glm::vec3 target) {
    Navigation* nav = Synced();
    // Walkers ask for the same place every frame: that keeps the planned path instead of replanning.
    if (nav && hasDestination && target == destination && crowdIndex >= 0 &&
        nav->StatusOf(*this) != NavMeshPathStatus::PathInvalid)
        return true;
    // Stored before the early return, so an agent that is off the mesh still remembers where it
    // was sent.
    destination = target;
    hasDestination = true;
    destinationOffMesh = false;
    if (!nav || crowdIndex < 0) return false;
    nav->RequestMove(*this);
    return !destinationOffMesh;
}

void NavAgent::SetSpeed(float value) {
    speed = value;
    Synced();
}

NavMeshPathStatus NavAgent::PathStatus() {
    Navigation* nav = Synced();
    return nav ? nav->StatusOf(*this) : NavMeshPathStatus::PathInvalid;
}

bool NavAgent::IsOnNavMesh() {
    Synced();
    return crowdIndex >= 0;
}

} // namespace platform
