#pragma once

#include "platform/scene/SceneBehaviour.h"

#include <glm/glm.hpp>

namespace platform {

class Navigation;

enum class NavMeshPathStatus : int { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A walker of the scene's crowd. While enabled on an active object it stands on the scene's mesh,
// steers to its destination around obstacles and other agents, and the navigation phase of each
// frame moves its transform. Moving the transform by hand while it walks is a teleport: it joins
// the crowd again where it was put. Writing `enabled` or `speed` directly takes effect at the next
// navigation step; the setters act at once.
class NavAgent : public SceneBehaviour {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float radius = 0.3f;
    float height = 2.0f;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("acceleration", acceleration);
        v("radius", radius);
        v("height", height);
    }

    ~NavAgent() override;

    void SetEnabled(bool value);

    // The destination last asked for (the agent's own position before any was set).
    glm::vec3 GetDestination() const;
    // Asks for a path; false when the destination is nowhere near the mesh (the path is then
    // invalid) or the agent is not on the mesh. The path itself is planned over the next steps.
    bool SetDestination(glm::vec3 target);
    void SetSpeed(float value);

    // Invalid while the agent is disabled, off the mesh (or the mesh lost it), in a scene without a
    // mesh, or when its destination cannot be reached at all; partial when it walks to the closest
    // reachable place.
    NavMeshPathStatus PathStatus();
    bool IsOnNavMesh();
    glm::vec3 Velocity() const { return velocity; }

private:
    friend class Navigation;
    Navigation* world = nullptr;
    int crowdIndex = -1;
    bool hasDestination = false;
    bool destinationOffMesh = false;
    glm::vec3 destination{0.0f};
    glm::vec3 placed{0.0f}; // where the last step put the transform
    glm::vec3 velocity{0.0f};

    // The running scene's navigation, with this agent's crowd membership brought up to date.
    Navigation* Synced();
};

} // namespace platform
