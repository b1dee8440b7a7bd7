/*
 * Moves each member of TopDownCharacterGroup once per update. Input is first tested for standing
 * still, then either applied directly or used to turn the model, probe for obstacles and step.
 * Turning comes before the casts, so a blocked character still faces its input.
 */
#include "characters/TopdownCharacterMovementSystem.h"

#include "characters/TopDownCharacterGroup.h"
#include "core/EntityManager.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

#include <cmath>

namespace {

// Turns `current` towards `target` by at most maxRadians, keeping the length of `current`.
glm::vec3 RotateTowards(glm::vec3 current, glm::vec3 target, float maxRadians) {
    const float length = glm::length(current);
    const float targetLength = glm::length(target);
    // Avoids dividing by zero below; written negated so a NaN length returns here too.
    if (!(length > 0.0f) || !(targetLength > 0.0f)) return current;
    const glm::vec3 from = current / length, to = target / targetLength;
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(glm::clamp(glm::dot(from, to), -1.0f, 1.0f));
    // Within reach the target direction is taken exactly, so the turn never overshoots.
    if (angle <= maxRadians) return to * length;
    glm::vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: any perpendicular axis does; prefer turning about the vertical.
        axis = glm::cross(from, glm::vec3(0.0f, 1.0f, 0.0f));
        if (glm::length(axis) < 1e-6f) axis = glm::cross(from, glm::vec3(1.0f, 0.0f, 0.0f));
    }
    return glm::angleAxis(maxRadians, glm::normalize(axis)) * from * length;
}

} // namespace

void TopdownCharacterMovementSystem::OnUpdate(float deltaTime) {
    entityManager->Foreach<TopDownCharacterGroup>(
        [this](TopDownCharacterGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

void TopdownCharacterMovementSystem::Iterate(TopDownCharacterGroup& group, float deltaTime) {
    TopDownCharacterMovementComponent& movement = *group.characterMovement;
    const glm::vec3 input = movement.movementInput;
    if (glm::length(input) <= 0.001f) return;
    const float step = movement.speed * deltaTime;
    platform::Transform& transform = *group.transform;
    // This branch skips both the casts and the turning of the model.
    if (movement.moveThroughWall) {
        transform.SetPosition(transform.GetPosition() + input * step);
        return;
    }

    if (platform::Transform* model = movement.graphicRoot) {
        // At 6.28 radians per second and a 0.02 s frame, the turn is at most about 0.126 radians.
        const glm::vec3 forward = RotateTowards(model->Forward(), input, movement.rotationSpeed * deltaTime);
        model->SetRotation(platform::LookRotation(forward));
    }

    const glm::vec3 position = transform.GetPosition();
    // With input length 1, speed 3, a 0.02 s frame and extra range 1, each cast reaches 1.06
    // units.
    const glm::vec3 reach = input * (step + movement.castExtraRange);
    const platform::Scene* scene = transform.gameObject ? transform.gameObject->scene : nullptr;
    // The first blocked cast ends the search; an empty fan blocks nothing.
    for (const glm::quat& rotation : movement.castRotations) {
        const glm::vec3 end = position + rotation * reach;
        const bool blocked =
            scene ? platform::Physics::Linecast(*scene, position, end, hit, movement.avoidLayerMask.value)
                  : platform::Physics::Linecast(position, end, hit, movement.avoidLayerMask.value);
        if (blocked) return; // turned, but no step this frame
    }
    transform.SetPosition(position + input * step);
}
