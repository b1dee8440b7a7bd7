/*
 * Resolves a screen point to an entity by casting a camera ray and following the struck collider
 * to its object's EntityComponent. A null result can therefore mean no camera, no hit or an object
 * without that component.
 */
#include "characters/TouchRay.h"

#include "core/EntityComponent.h"
#include "game/GameStat.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

Tamsel::Entity* TouchRay::Cast(const GameStat& gameStat, glm::vec3 screenPoint, int layerMask,
                               platform::RaycastHit& hit) {
    // Cleared before the camera check, so an early return leaves no result from a previous cast.
    hit = platform::RaycastHit();
    const platform::Camera* camera = gameStat.mainCamera;
    if (!camera) return nullptr;
    const platform::Ray ray = camera->ScreenPointToRay(screenPoint);
    // The camera's own scene is the one it sees; a camera outside any scene casts in the running one.
    const platform::Scene* scene = camera->gameObject ? camera->gameObject->scene : nullptr;
    const bool any = scene ? platform::Physics::Raycast(*scene, ray, hit, gameStat.maxCastDistance, layerMask)
                           : platform::Physics::Raycast(ray, hit, gameStat.maxCastDistance, layerMask);
    if (!any || !hit.collider || !hit.collider->gameObject) return nullptr;
    const auto* entityComponent = hit.collider->gameObject->GetBehaviour<Tamsel::EntityComponent>();
    // Here `hit` stays filled even when null is returned.
    return entityComponent ? entityComponent->owner.get() : nullptr;
}
