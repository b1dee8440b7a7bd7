#pragma once

#include "platform/physics/RaycastHit.h"
#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

class Area;
class CharacterComponent;
class WorkSpotComponent;
struct CharacterWorkingSpot;

namespace Tamsel {
class Entity;
}
namespace platform {
class SceneObject;
class Transform;
} // namespace platform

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
    // Camera height at which a held worker floats fieldOfView units in front of the lens; a higher
    // camera puts it deeper in proportion.
    static constexpr float holdReferenceCameraHeight = 14.0f;
    // How fast a held worker catches up with the finger: each frame it closes the eased share
    // EaseOut(holdFollowRate * deltaTime) of the gap.
    static constexpr float holdFollowRate = 3.0f; // per second
    // How far a drop target under a held worker is drawn towards white.
    static constexpr float dropTargetHighlight = 0.45f;
    // What the held worker would be dropped on now and is lit up; none when nothing would take it.
    platform::SceneObject* dropTarget = nullptr;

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
    // Lights up what the held worker would be dropped on if the finger lifted now: the drop's own
    // ray and decision, with nothing changed. Casts one ray per call.
    void UpdateDropTarget();
    // Flies a released worker back to where it was picked up. Ends early, leaving everything as it
    // is, when the worker is picked up again during the flight; a merge lands it at once.
    platform::Routine ReturnFreeSpotIE(CharacterComponent* characterComponent, float period);

    // The merge area belongs to the player, not to an area: when the camera flies to another area
    // the merge area and the free workers on it fly along, eased like the camera over the same
    // second, and land as far from the target area's camera pose as they stood from the first
    // area's. Workers at work spots stay where they work.
    static constexpr float areaMovementPeriod = 1.0f; // the camera flight's
    glm::vec3 mergeAreaHome{0.0f};                    // where the scene put it: its place in the first area
    void OnStartAreaMovement(Area* targetArea);
    // Where the merge area stands while the camera is at `area`.
    glm::vec3 MergeAreaPlaceFor(const Area* area) const;
    platform::Routine MergeAreaMovementIE(glm::vec3 endPosition, float period);

    // The boost glow.
    void OnStartBoost();
    void CountBoostEffectActiveTime(float deltaTime);

    // Work spots. The flight ends early when the worker is picked up during it (it is Free while it
    // flies back after a drop over nothing); the slot is given up then. A merge lands it at once.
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
    // A flight under way: back to the pick-up pose, or onto a slot. It ends at its routine's last
    // step, at a pick-up, or when a merge takes its worker.
    struct Flight {
        std::uint64_t id = 0;
        WorkSpotComponent* ws = nullptr; // none: the flight back to the pick-up pose
        CharacterWorkingSpot* chws = nullptr;
    };
    // One entry per worker in flight; a routine whose entry is gone, or is a newer one, has been
    // ended and does nothing more.
    std::unordered_map<const CharacterComponent*, Flight> flights;
    std::uint64_t lastFlightId = 0;

    // The easeOut curve of ResourcesData; straight without one.
    float EaseOut(float t) const;
    std::uint64_t BeginFlight(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    bool IsFlying(const CharacterComponent* ch, std::uint64_t id) const;
    // Ends ch's flight where it is; a slot it was flying to waits for the next worker.
    void AbandonFlight(CharacterComponent* ch);
    // Ends ch's flight as if it had run to its end: home on the ground, or working in its slot.
    void LandFlight(CharacterComponent* ch);
    // Before two workers merge: the mover stops where it is, the partner lands, so the new worker
    // stands where the partner was going and no flight acts on either any more.
    void EndFlightsForMerge(CharacterComponent* ch1, CharacterComponent* ch2);
    void ArriveFreeSpot(CharacterComponent* ch);
    void ArriveWorkingSpot(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    platform::Routine ReturnFreeSpotRoutine(CharacterComponent* ch, float period, std::uint64_t flight);
    platform::Routine PlaceRoutine(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws,
                                   float period, std::uint64_t flight);
    platform::Routine MergeMoveIE(CharacterComponent* ch1, CharacterComponent* ch2, float period);
    // A released worker that found no new place: back to its work spot's first free slot, or, with
    // none free, to the merge area; a worker from the merge area back to its pick-up pose.
    void SendBack(CharacterComponent* ch);
    void SetLayer(CharacterComponent* ch, int layer);
    // Lights `target` up in place of the last one (none: just puts the last one out).
    void SetDropTarget(platform::SceneObject* target);
    // While held, the worker's shadow lies on the ground under it as the camera sees it.
    static void SetLiftedShadow(CharacterComponent* ch, bool lifted);
    // The merge area's transform; throws std::logic_error when the scene names no merge area.
    platform::Transform* MergeAreaTransform() const;
    // Its world position; the origin without one. What the routines of workers on their way to
    // the merge area add, as the area's shift since they began, to stay on it while it moves.
    glm::vec3 MergeAreaPosition() const;
    // Moves the merge area by `delta`; its children go along, the homes of workers flying back to
    // it too.
    void ShiftMergeArea(glm::vec3 delta);
    void HandToTweens(platform::Routine routine);
};
