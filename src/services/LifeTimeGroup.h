/*
 * Gathers the entities that carry a LifeTimeComponent and keeps a pointer to it for the per-frame
 * walk.
 */
#pragma once

#include "core/ComponentGroup.h"
#include "services/LifeTimeComponent.h"

// Written by hand: joining restarts the lifetime.
class LifeTimeGroup : public Tamsel::ComponentGroup {
public:
    LifeTimeComponent* lifeTimeComponent = nullptr;

    std::int64_t GetTargetBits() const override {
        return Tamsel::ECSDefinition::GetComponentBit<LifeTimeComponent>();
    }
    void Init(Tamsel::Entity* entity) override {
        lifeTimeComponent = entity->GetComponent<LifeTimeComponent>();
        // A pooled entity returns with its old, expired count; without this it would be retired at
        // the next update.
        lifeTimeComponent->timeCount = 0.0f;
    }
    std::unique_ptr<Tamsel::ComponentGroup> CreateInstance(Tamsel::Entity*) const override {
        return std::make_unique<LifeTimeGroup>();
    }
};
