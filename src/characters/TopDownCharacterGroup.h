#pragma once

#include "characters/TopDownCharacterMovementComponent.h"
#include "core/ComponentGroup.h"

// Written by hand: joining also builds the component's fan of obstacle casts.
class TopDownCharacterGroup : public Tamsel::ComponentGroup {
public:
    TopDownCharacterMovementComponent* characterMovement = nullptr;
    platform::Transform* transform = nullptr;

    std::int64_t GetTargetBits() const override;
    void Init(Tamsel::Entity* entity) override;
    std::unique_ptr<Tamsel::ComponentGroup> CreateInstance(Tamsel::Entity* entity) const override;
};
