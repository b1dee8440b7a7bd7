/*
 * Carries what one walking character needs between updates: movementInput scaled by speed gives
 * the step, and castRotations swings that input into a fan of obstacle casts. Fields passes the
 * settings to a visitor by name, leaving out the input and the built fan.
 */
#pragma once

#include "core/IComponent.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

class TopDownCharacterMovementComponent : public Tamsel::IComponent {
public:
    platform::Transform* graphicRoot = nullptr;
    float speed = 0.0f;
    float rotationSpeed = 6.28f; // radians per second
    // Its length scales the step as well; 0.001 or less counts as standing still.
    glm::vec3 movementInput{0.0f};
    bool moveThroughWall = false;
    float distanceFromAvoidanceLayer = 1.0f;
    platform::LayerMask avoidLayerMask;
    float castExtraRange = 1.0f;
    int castRayNumbers = 1;
    float castAngle = 10.0f;              // degrees between neighbouring casts
    std::vector<glm::quat> castRotations; // built when the entity joins its group

    template <class V>
    void Fields(V& v) {
        v("graphicRoot", graphicRoot);
        v("speed", speed);
        v("rotationSpeed", rotationSpeed);
        v("moveThroughWall", moveThroughWall);
        v("distanceFromAvoidanceLayer", distanceFromAvoidanceLayer);
        v("avoidLayerMask", avoidLayerMask);
        v("castExtraRange", castExtraRange);
        v("castRayNumbers", castRayNumbers);
        v("castAngle", castAngle);
    }
};
