/*
 * Holds the state of one worker as plain data: scene pointers and tuning values next to what
 * changes while it is moved about. Fields offers the first kind to a visitor by name, while
 * CharacterControlSystem writes the state, the home pose and the work spot as the worker is picked
 * up, flown and dropped.
 */
#pragma once

#include "characters/AnimationEventHandler.h"
#include "characters/CharacterState.h"
#include "characters/MergeableType.h"
#include "core/IComponent.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class WorkSpotComponent;

class CharacterComponent : public Tamsel::IComponent {
public:
    platform::Renderer* renderer = nullptr;   // the model's; set in the template, read by nothing
    platform::SceneObject* graphic = nullptr; // its layer follows the entity's
    MergeableType* characterType = nullptr;
    platform::Animator* animator = nullptr;
    int stockNumber = 1;
    float currentSpeed = 1.0f;
    float additionalSpeed = 0.0f;
    float buildingPower = 1.0f;
    platform::SceneObject* boostEffect = nullptr;
    AnimationEventHandler* animationEventHandler = nullptr;
    platform::Transform* itemGraspRoot = nullptr;
    platform::Transform* itemStockRoot = nullptr;
    platform::Rigidbody* rigidbody = nullptr; // read by nothing
    platform::NavAgent* agent = nullptr;      // walks the worker while it carries
    CharacterState currentState = CharacterState::Free;
    // World pose that a flight back to the merge area ends at. Pick-up records it, except for a
    // worker caught on its way home, and it shifts with the merge area during such a flight.
    glm::vec3 initPos{0.0f};
    glm::quat initRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool isInitial = false;
    WorkSpotComponent* currentWorkSpot = nullptr;

    // The visitor gets each field by reference, so it can read or write it. currentState, initPos,
    // initRot and currentWorkSpot are left out and keep their values whatever the visitor does.
    template <class V>
    void Fields(V& v) {
        v("renderer", renderer);
        v("graphic", graphic);
        v("characterType", characterType);
        v("animator", animator);
        v("stockNumber", stockNumber);
        v("currentSpeed", currentSpeed);
        v("additionalSpeed", additionalSpeed);
        v("buildingPower", buildingPower);
        v("boostEffect", boostEffect);
        v("animationEventHandler", animationEventHandler);
        v("itemGraspRoot", itemGraspRoot);
        v("itemStockRoot", itemStockRoot);
        v("rigidbody", rigidbody);
        v("agent", agent);
        v("isInitial", isInitial);
    }
};
