#pragma once

#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

// Retires entities whose LifeTimeComponent has run out. Removal takes them out of the lifetime
// group, so each announcement ends in exactly one removal.
class LifeTimeSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    void OnUpdate(float deltaTime) override;
};
