#pragma once

#include "platform/physics/RaycastHit.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <glm/glm.hpp>

class TopDownCharacterGroup;

// Walks entities with a TopDownCharacterMovementComponent along their movement input, turning
// their model towards it, and keeps them still for a frame in which any cast of their fan finds
// an obstacle within this frame's step plus the extra range. The game does not register it.
class TopdownCharacterMovementSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    void OnUpdate(float deltaTime) override;
    // One cast per fan entry against the scene of the entity's object.
    void Iterate(TopDownCharacterGroup& group, float deltaTime);

private:
    platform::RaycastHit hit;
    glm::vec3 zero{0.0f};
};
