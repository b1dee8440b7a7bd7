#pragma once

#include "platform/animation/Animator.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

class CharacterComponent;
struct CharacterWorkingSpot;
class MaterialCarryingSpotGroup;
class WorkSpotComponent;
struct CarryingData;
struct StockSpotPerMaterialType;

namespace Tamsel {
class EntityComponent;
}

// Runs the carriers of every carrying post: each slot's carrier walks to the get stock, loads one
// material per tick onto the stack on its back until it holds its stockNumber, walks to the give
// stock, unloads one per tick, and walks back. A post always keeps one free slot.
class MaterialCarryingSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    static constexpr float stockMoveInterval = 0.1f; // one material loaded or unloaded per tick
    static constexpr float stockHeight = 0.2f;       // of one material on a carrier's stack
    static constexpr float cutOffDistance = 4.0f;    // squared: arrived within 2 units of the spot
    static constexpr float materialMovePeriod = 1.0f;
    static constexpr float targetRandomWigth = 0.5f;
    static constexpr float targetRandomRow = 1.0f;
    static inline const glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    static constexpr int walkHash = platform::Animator::StringToHash("Walk");
    static constexpr int carryHash = platform::Animator::StringToHash("Carry");

    // The non-empty piles of the get stock, refilled at every loading tick: loading allocates
    // nothing once it has seen the largest stock.
    std::vector<StockSpotPerMaterialType*> existMaterialSpot;

    void SetupEvents() override;
    void OnUpdate(float deltaTime) override;

    void OnStartWorking(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    void OnFinishWorking(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    void OnAlternateWorking(CharacterComponent* ch1, CharacterComponent* ch2, WorkSpotComponent* ws,
                            CharacterWorkingSpot* chws);

    void Iterate(MaterialCarryingSpotGroup& group, float deltaTime);
    void UpdateCarryCharacterMovement(MaterialCarryingSpotGroup& group, float deltaTime);
    void UpdateGetMaterialMovement(MaterialCarryingSpotGroup& group, float deltaTime);

private:
    // One tick at the get stock; at the give stock, whether a material was handed over (which
    // ends the group's slots for the frame).
    void LoadOne(MaterialCarryingSpotGroup& group, size_t slot, CharacterComponent* ch, float deltaTime);
    bool UnloadOne(MaterialCarryingSpotGroup& group, size_t slot, CharacterComponent* ch, float deltaTime);
    static void DrawTarget(CarryingData& d, const Tamsel::EntityComponent* spot);
};
