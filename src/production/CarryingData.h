#pragma once

#include "production/CarryState.h"

#include <glm/glm.hpp>
#include <vector>

class MaterialComponent;

// Run-time state of one carrying slot (parallel to the work spot's slots).
struct CarryingData {
    float timeCount = 0.0f; // clock of the loading and unloading ticks
    CarryState carryState = CarryState::Return;
    std::vector<MaterialComponent*> getMaterials; // the load; the index is the height on the stack
    glm::vec3 targetPos{0.0f};
};
