#pragma once

#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

class TouchSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    bool isEnabled = true;

    void OnUpdate(float deltaTime) override { (void)deltaTime; }
};
