#pragma once

#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

class TweenSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    void OnUpdate(float deltaTime) override { (void)deltaTime; }
};
