#pragma once

#include "platform/physics/RaycastHit.h"
#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

class CharacterComponent;
class WorkSpotComponent;
struct CharacterWorkingSpot;

namespace Tamsel {
class Entity;
}
namespace platform {
class Transform;
}

// Everything the player does with workers: new workers falling onto the merge area, picking one up,
// carrying it under the finger, dropping it (the drop strategy of whatever is under the finger
// decides), merging two into the next level, flying workers onto work spot slots, and the short
// boost glow after each tap.
//
// Invariant: at most one worker is held, `touchingCharacter` with gameStat.isTouchingCharacter set.
class CharacterControlSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    glm::vec3 characterHoldPos{0.0f};                     // screen position of the finger holding a worker
    CharacterComponent* touchingCharacter = nullptr;      // held, or held last
    std::vector<CharacterComponent*> mergeableCharacters; // the merge button's scratch pair
    static inline float fieldOfView = 60.0f;              // the main camera's, read when the game has loaded
    float maxSpawnHeight = 20.0f;
    float fallingVelocity = 30.0f; // units per second
    static constexpr float boostEffectPeriod = 1.0f;
    float boostEffectTimeCount = 0.0f;
    bool isBoosting = false;

    static constexpr float mergeMovePeriod = 0.4f;
    static constexpr float placePeriod = 0.4f;
    static constexpr float returnPeriod = 0.5f;

    CharacterControlSystem() { mergeableCharacters.reserve(2); }

    void SetupEvents() override;
    void OnLoaded() override;
    void OnUpdate(float deltaTime) override;

    // New workers.
    void OnAddHumanOnSky();
    platform::Routine FallOnMergeAreaIE(CharacterComponent* characterComponent, glm::vec3 startPosition,
                                        glm::vec3 endPosition);

    // Holding and dropping.
    void OnOneTouchEntityBegin(Tamsel::Entity* entity, glm::vec3 touchPos, platform::RaycastHit hit);
    void OnOneTouchMoved(glm::vec3 touchPos);
    void OnOneTouchEntityEnded(Tamsel::Entity* entity, glm::vec3 touchPos, platform::RaycastHit hit);
    void OnCharacterPutMergeArea(CharacterComponent* characterComponent, glm::vec3 position);
    void UpdateHoldCharacterMovement(float deltaTime);
    // Flies a released worker back to where it was picked up. Ends early, leaving everything as it
    // is, when the worker is picked up again during the flight.
    platform::Routine ReturnFreeSpotIE(CharacterComponent* characterComponent, float period);

    // The boost glow.
    void OnStartBoost();
    void CountBoostEffectActiveTime(float deltaTime);

    // Work spots. The flight ends early when the worker is picked up during it (it is Free while it
    // flies back after a drop over nothing); the slot is given up then.
    void OnCharacterPutFreeWorkingSpot(CharacterComponent* ch, WorkSpotComponent* ws,
                                       CharacterWorkingSpot* chws);
    platform::Routine PlaceCharacterOnWorkingSpot(CharacterComponent* ch, WorkSpotComponent* ws,
                                                  CharacterWorkingSpot* chws, float period);

    // Merging: ch1 is the worker that moves or was dropped, ch2 the one whose place the new worker
    // takes, chws the slot of ch2.
    void OnCharacterPutFreeOtherCharacter(CharacterComponent* ch1, CharacterComponent* ch2);
    void OnCharacterPutWorkingOtherCharacter(CharacterComponent* ch1, CharacterComponent* ch2,
                                             CharacterWorkingSpot* chws);
    void OnCharacterPutFullWorkingSpot(CharacterComponent* ch1, CharacterComponent* ch2,
                                       CharacterWorkingSpot* chws);
    // Merges the two oldest free workers of the lowest kind that has a pair (walks every worker).
    void OnMergeCharacterButtonPushed();
    void MergeCharacter(CharacterComponent* ch1, CharacterComponent* ch2);
    void MergeWorkingCharacter(CharacterComponent* ch1, CharacterComponent* ch2, CharacterWorkingSpot* chws);
    platform::Routine MergeWorkingCharacterIE(CharacterComponent* ch1, CharacterComponent* ch2,
                                              CharacterWorkingSpot* chws, float period);
    platform::Routine AutoMergeIE(CharacterComponent* ch1, CharacterComponent* ch2, float period);
    void SpawnMergeEffect(glm::vec3 position);

private:
    // Counts the pick-ups of each worker, so a flight can tell that its worker was taken away.
    std::unordered_map<const CharacterComponent*, std::uint64_t> pickUps;

    // The easeOut curve of ResourcesData; straight without one.
    static float EaseOut(float t);
    std::uint64_t PickUps(const CharacterComponent* ch) const;
    platform::Routine ReturnFreeSpotRoutine(CharacterComponent* ch, float period,
                                            std::uint64_t pickUpsAtStart);
    platform::Routine PlaceRoutine(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws,
                                   float period, std::uint64_t pickUpsAtStart);
    platform::Routine MergeMoveIE(CharacterComponent* ch1, CharacterComponent* ch2, float period);
    // A released worker that found no new place: back to its work spot's first free slot, or, with
    // none free, to the merge area; a worker from the merge area back to its pick-up pose.
    void SendBack(CharacterComponent* ch);
    void SetLayer(CharacterComponent* ch, int layer);
    // The merge area's transform; throws std::logic_error when the scene names no merge area.
    platform::Transform* MergeAreaTransform() const;
    void HandToTweens(platform::Routine routine);
};
