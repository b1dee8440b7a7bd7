#include "characters/TopDownCharacterGroup.h"

#include "platform/math/Math.h"

std::int64_t TopDownCharacterGroup::GetTargetBits() const {
    return Tamsel::ECSDefinition::GetComponentBit<TopDownCharacterMovementComponent>();
}

void TopDownCharacterGroup::Init(Tamsel::Entity* entity) {
    characterMovement = entity->GetComponent<TopDownCharacterMovementComponent>();
    transform = entity->transform;
    // Entry i turns by castAngle * (i - (n - 1) / 2) about the vertical, the half taken in whole
    // casts so that one cast always looks straight ahead (an even fan leans one cast to the right).
    auto& m = *characterMovement;
    m.castRotations.clear();
    const int n = m.castRayNumbers > 0 ? m.castRayNumbers : 0;
    for (int i = 0; i < n; ++i) {
        float degrees = m.castAngle * static_cast<float>(i - (n - 1) / 2);
        m.castRotations.push_back(platform::AngleAxis(degrees, {0.0f, 1.0f, 0.0f}));
    }
}

std::unique_ptr<Tamsel::ComponentGroup> TopDownCharacterGroup::CreateInstance(Tamsel::Entity*) const {
    return std::make_unique<TopDownCharacterGroup>();
}
