#pragma once

#include "platform/animation/Animator.h"
#include "platform/math/Math.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class BreakMaterial;
class CharacterComponent;
class MaterialCreatingComponent;
class MaterialCreatingSpotGroup;
class WorkSpotComponent;
struct CharacterWorkingSpot;
enum class MaterialType : int;

namespace Tamsel {
class Entity;
class EntityComponent;
} // namespace Tamsel

// Workers at material creating spots: each stroke of the work animation (relayed by the worker's
// AnimationEventHandler) is a hit on the slot's breakable object and makes one material for the
// spot's stock; the sixth hit breaks the object, pays and lets it regrow. Spots idle while their
// stock is full for their type.
class MaterialCreatingSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    static constexpr int hitsToBreak = 6;
    // Hits after which the object shows its middle, then its most cracked look until it breaks.
    static constexpr int hitsToMiddleCrack = 2;
    static constexpr int hitsToLargeCrack = 4;
    static constexpr int breakMoney = 100;

    const glm::vec3 toolInitPosition{0.396f, 0.0f, 0.436f};
    const glm::quat toolInitRotation = platform::Euler(-90.0f, 180.0f, 0.0f);
    const glm::vec3 toolUsePosition{-0.075f, -0.079f, -0.106f};
    const glm::quat toolUseRotation = platform::Euler(0.0f, 0.0f, 30.0f);
    const glm::vec3 effectSpawnPosition{0.0f, 1.0f, 0.0f};

    static constexpr int reproduceStateHash = platform::Animator::StringToHash("Reproduce");
    static constexpr int damageStateHash = platform::Animator::StringToHash("Damage");

    void SetupEvents() override;
    void OnLoaded() override {}
    void OnUpdate(float deltaTime) override;

    void OnStartWorking(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    void OnFinishWorking(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    void OnAlternateWorking(CharacterComponent* ch1, CharacterComponent* ch2, WorkSpotComponent* ws,
                            CharacterWorkingSpot* chws);
    void OnFullStock(Tamsel::Entity* targetSpot, MaterialType materialType);
    void OnVacantStock(Tamsel::Entity* targetSpot, MaterialType materialType);

    // One hit by the worker whose entity this is.
    void OnAnimationEventInvoke(Tamsel::Entity* entity);
    void SpawnBreakEffect(BreakMaterial* breakMaterial);
    void SpawnMaterial(MaterialCreatingComponent* component, int index);

    // The work animation of a spot of that type (materialKinds); a number outside the table gives
    // 0 (plays nothing).
    static int WorkAnimationHash(MaterialType materialType);
    // The material template of that type in ResourcesData (materialKinds), or none.
    Tamsel::EntityComponent* MaterialPrefab(MaterialType materialType) const;

private:
    void Iterate(MaterialCreatingSpotGroup& group, float deltaTime);
    void InstallHitCallback(CharacterComponent* ch);
    void GraspTool(CharacterComponent* ch, MaterialCreatingComponent* component, int index);
    // Every worker of the spots making `materialType` for the stock of `targetSpot` plays `hash`.
    void SetWaiting(Tamsel::Entity* targetSpot, MaterialType materialType, bool waiting);
};
