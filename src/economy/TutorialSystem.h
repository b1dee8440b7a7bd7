#pragma once

#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

// The tutorial's place among the systems. The game registers it nowhere and it does nothing: a
// tutorial would drive the upgrade buttons through onForceInteractiveButton.
class TutorialSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    void OnUpdate(float deltaTime) override { (void)deltaTime; }
};
