#pragma once

#include "platform/physics/RaycastHit.h"

#include <glm/glm.hpp>

class GameStat;
namespace Tamsel {
class Entity;
}

// What is under a finger: the ray from the main camera through a screen point, up to
// gameStat.maxCastDistance against a layer mask. Touches, drops and the drop-target highlight
// all ask through here, so a highlighted place is the one a drop would find.
struct TouchRay {
    // The entity whose collider the ray hits first, or null; `hit` is empty when nothing was hit.
    static Tamsel::Entity* Cast(const GameStat& gameStat, glm::vec3 screenPoint, int layerMask,
                                platform::RaycastHit& hit);
};
