#pragma once

#include "platform/math/Math.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class MaterialComponent;
class StockSpotComponent;
class StockSpotGroup;
struct StockSpotPerMaterialType;

namespace Tamsel {
class Entity;
}

// Piles materials up at stock spots: a material handed over flies onto the next free place of its
// type's pile, a pile taken from is laid out again, and a pile reaching its capacity (or going
// below it after a re-lay) is reported so the producers stop or go on.
class StockSpotSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    static constexpr float stockWidth = 0.3f;
    static constexpr float stockLength = 0.6f;
    static constexpr float stockHeight = 0.3f;
    static constexpr float stockMovePeriod = 0.5f;
    const glm::quat targetRotation = platform::Euler(0.0f, 90.0f, 0.0f);

    void SetupEvents() override;
    void OnLoaded() override {}
    void OnUpdate(float deltaTime) override;

    void OnSpawnMaterial(Tamsel::Entity* targetSpot, MaterialComponent* material);
    void UpdateAllStockPosition(StockSpotComponent* stockSpotComponent, StockSpotPerMaterialType* pile);

    // Offset of place `k` from the root of a grid `maxWidth` places wide and `maxLength` rows
    // long, in world axes: a row along x, then the next row along z, then the next layer up (the
    // first layer one stockHeight above the root). Sizes below 1 count as 1 (the load refuses them).
    static glm::vec3 PlaceOffset(int k, int maxWidth, int maxLength);

private:
    void Iterate(StockSpotGroup& group, float deltaTime);
};
