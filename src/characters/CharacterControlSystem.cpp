/*
 * Moves workers between the merge area, the player's finger and the slots of work spots, driven by
 * game events and a per-frame update. A touch puts a worker in Hold and ends its flight; the
 * release goes to the drop strategy of the entity under the finger, or to SendBack when nothing
 * takes the worker. Flights are routines handed over through onTweenActivate, each registered in
 * `flights` under its own id before its first step. A pick-up or merge ends a flight by erasing
 * that entry, and the routine checks the entry after every wait before it touches the worker
 * again.
 */
#include "characters/CharacterControlSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/CharacterPutableData.h"
#include "characters/MergeAreaFootprint.h"
#include "characters/TouchRay.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/Area.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/Level.h"
#include "game/ResourcesData.h"
#include "platform/math/Math.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "runtime/GameFunction.h"
#include "services/TweenSystem.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr glm::vec3 up{0.0f, 1.0f, 0.0f};

void Show(platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace

// The handlers capture `this` and are not removed here, so the system has to live as long as these
// events can fire.
void CharacterControlSystem::SetupEvents() {
    Tamsel::GameEvent& e = *gameEvent;
    e.onOneTouchEntityBegin += [this](Tamsel::Entity* entity, glm::vec3 p, platform::RaycastHit hit) {
        OnOneTouchEntityBegin(entity, p, hit);
    };
    e.onOneTouchMove += [this](glm::vec3 p) { OnOneTouchMoved(p); };
    e.onOneTouchEntityEnded += [this](Tamsel::Entity* entity, glm::vec3 p, platform::RaycastHit hit) {
        OnOneTouchEntityEnded(entity, p, hit);
    };
    e.onCharacterPutMergeArea +=
        [this](CharacterComponent* ch, glm::vec3 p) { OnCharacterPutMergeArea(ch, p); };
    e.onCharacterPutFreeOtherCharacter += [this](CharacterComponent* ch1, CharacterComponent* ch2) {
        OnCharacterPutFreeOtherCharacter(ch1, ch2);
    };
    e.onCharacterPutWorkingOtherCharacter +=
        [this](CharacterComponent* ch1, CharacterComponent* ch2, CharacterWorkingSpot* chws) {
            OnCharacterPutWorkingOtherCharacter(ch1, ch2, chws);
        };
    e.onCharacterPutFullWorkingSpot +=
        [this](CharacterComponent* ch1, CharacterComponent* ch2, CharacterWorkingSpot* chws) {
            OnCharacterPutFullWorkingSpot(ch1, ch2, chws);
        };
    e.onCharacterPutFreeWorkSpot +=
        [this](CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
            OnCharacterPutFreeWorkingSpot(ch, ws, chws);
        };
    e.onAddCharacterButtonPushed += [this] { OnAddHumanOnSky(); };
    e.onMergeCharacterButtonPushed += [this] { OnMergeCharacterButtonPushed(); };
    e.onStartBoost += [this] { OnStartBoost(); };
    e.onStartAreaMovement += [this](Area* area) { OnStartAreaMovement(area); };
}

void CharacterControlSystem::OnLoaded() {
    if (gameStat->mainCamera) fieldOfView = gameStat->mainCamera->fieldOfView;
    // A run starts in the first area, with the merge area where the scene put it.
    mergeAreaHome = MergeAreaPosition();
}

void CharacterControlSystem::OnUpdate(float deltaTime) {
    UpdateHoldCharacterMovement(deltaTime);
    UpdateDropTarget();
    CountBoostEffectActiveTime(deltaTime);
}

// The curve's value is returned unclamped. Callers clamp it where going beyond 1 would carry a
// worker or the merge area past its target.
float CharacterControlSystem::EaseOut(float t) const {
    const ResourcesData* resources = gameStat->resourceData;
    return resources ? resources->easeOut.Evaluate(t) : t;
}

platform::Transform* CharacterControlSystem::MergeAreaTransform() const {
    if (!gameStat->mergeAreaEntity)
        throw std::logic_error("GameStat.mergeAreaEntity is not set: no merge area");
    return gameStat->mergeAreaEntity->transform;
}

glm::vec3 CharacterControlSystem::MergeAreaPosition() const {
    return gameStat->mergeAreaEntity ? gameStat->mergeAreaEntity->transform->GetPosition() : glm::vec3(0.0f);
}

void CharacterControlSystem::HandToTweens(platform::Routine routine) {
    gameEvent->onTweenActivate.Invoke(routine);
}

void CharacterControlSystem::SetLayer(CharacterComponent* ch, int layer) {
    ch->owner->gameObject->layer = layer;
    if (ch->graphic) ch->graphic->layer = layer;
}

// A new entry replaces the worker's old one, which ends the older routine: with flight 7 replaced
// by 8, IsFlying(ch, 7) turns false and routine 7 returns at its next step. Replacing does not
// give up a slot the old flight had claimed; AbandonFlight does that, so pick-up calls it first.
std::uint64_t CharacterControlSystem::BeginFlight(CharacterComponent* ch, WorkSpotComponent* ws,
                                                  CharacterWorkingSpot* chws) {
    flights[ch] = Flight{++lastFlightId, ws, chws};
    return lastFlightId;
}

bool CharacterControlSystem::IsFlying(const CharacterComponent* ch, std::uint64_t id) const {
    auto it = flights.find(ch);
    return it != flights.end() && it->second.id == id;
}

void CharacterControlSystem::AbandonFlight(CharacterComponent* ch) {
    auto it = flights.find(ch);
    if (it == flights.end()) return;
    CharacterWorkingSpot* chws = it->second.chws;
    flights.erase(it);
    // The slot gets its worker only at the routine's first step. Before that it may be empty or
    // name somebody else, and then it must stay as it is.
    if (chws && chws->character == ch) chws->character = nullptr;
}

void CharacterControlSystem::LandFlight(CharacterComponent* ch) {
    auto it = flights.find(ch);
    if (it == flights.end()) return;
    // A copy, because erasing the entry invalidates the iterator. The entry goes first so that
    // handlers of the arrival events find the worker no longer in flight.
    const Flight flight = it->second;
    flights.erase(it);
    platform::Transform* t = ch->owner->transform;
    if (!flight.chws) {
        // What the routine's first step does, in case it has not had one yet.
        ch->currentWorkSpot = nullptr;
        t->SetParent(MergeAreaTransform(), false);
        // The pose is set after the parent, so whatever reparenting did to the position is
        // overwritten.
        t->SetPositionAndRotation(ch->initPos, ch->initRot);
        ArriveFreeSpot(ch);
        return;
    }
    // PlaceRoutine claims the slot at its first step, which may not have run yet, so the claim is
    // repeated here.
    flight.chws->character = ch;
    ArriveWorkingSpot(ch, flight.ws, flight.chws);
}

// Either call does nothing for a worker that is not in flight, so resting and working ones can be
// passed too.
void CharacterControlSystem::EndFlightsForMerge(CharacterComponent* ch1, CharacterComponent* ch2) {
    AbandonFlight(ch1);
    LandFlight(ch2);
}

// --- New workers -------------------------------------------------------------------------------

void CharacterControlSystem::OnAddHumanOnSky() {
    const ResourcesData* resources = gameStat->resourceData;
    if (!resources || resources->characterPrefabs.empty()) return;
    // Both merge area checks come before the spawn: a scene that lacks either one throws without
    // having taken an entity from the pool.
    platform::Transform* mergeArea = MergeAreaTransform();
    if (!gameStat->mergeAreaCollider) throw std::logic_error("GameStat.mergeAreaCollider is not set");
    Tamsel::Entity* entity = gameFunction->onSpawnEntityFromPool(resources->characterPrefabs[0]);
    auto* ch = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
    if (!ch) return;

    entity->transform->SetParent(mergeArea, false);
    const glm::vec3 p = gameStat->GetRandomPositionOnMergeSpot();
    const float y0 = mergeArea->GetPosition().y;
    // The fall covers maxSpawnHeight whatever the area's height, since p and y0 are in both ends
    // of it. With the default 20 units at 30 units per second it lasts about 0.67 seconds.
    const glm::vec3 start = p + up * (y0 + maxSpawnHeight);
    entity->transform->SetPositionAndRotation(
        start, platform::Euler(0.0f, platform::Random::Range(-180.0f, 180.0f), 0.0f));

    // Effect keeps OnOneTouchEntityBegin from picking the worker up during the fall. That matters
    // because the fall is not in `flights`, so a pick-up could not end it.
    ch->currentState = CharacterState::Effect;
    if (ch->animator) ch->animator->Play(Definition::fallingAnimHash);
    // Layer, glow and work spot are set explicitly, because an entity from the pool may still
    // carry those of its last use.
    SetLayer(ch, Definition::normalLayer);
    Show(ch->boostEffect, false);
    ch->currentWorkSpot = nullptr;

    gameEvent->onSpawnedEntity.Invoke(entity);
    HandToTweens(FallOnMergeAreaIE(ch, start, p + up * y0));
    // Raised now while the worker is still in Effect, and again by the fall routine once it has
    // become Free.
    gameEvent->onChangedCharactersCondition.Invoke();
}

platform::Routine CharacterControlSystem::FallOnMergeAreaIE(CharacterComponent* characterComponent,
                                                            glm::vec3 startPosition, glm::vec3 endPosition) {
    platform::Transform* t = characterComponent->owner->transform;
    float time = 0.0f;
    const float period = std::abs(startPosition.y - endPosition.y) / fallingVelocity;
    // It falls onto the merge area wherever that goes meanwhile (a flight to another area).
    const glm::vec3 areaStart = MergeAreaPosition();
    while (time <= period) {
        const glm::vec3 shift = MergeAreaPosition() - areaStart;
        // The position is absolute and overwrites what the worker got as a child of the moving
        // area, so the shift has to be added: an area that has moved 5 units along x moves the
        // whole fall line by 5.
        t->SetPosition(startPosition + shift +
                       (endPosition - startPosition) * platform::Clamp01(time / period));
        time += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }
    t->SetPosition(endPosition + (MergeAreaPosition() - areaStart));
    if (characterComponent->animator) characterComponent->animator->SetTrigger(Definition::groundingHash);
    // Set before the two events, so their handlers already see a free worker that can be picked up
    // or merged.
    characterComponent->currentState = CharacterState::Free;
    gameEvent->onChangedCharactersCondition.Invoke();
    gameEvent->onGroundedSpawnCharacter.Invoke(characterComponent);
}

// --- Holding and dropping ----------------------------------------------------------------------

void CharacterControlSystem::OnOneTouchEntityBegin(Tamsel::Entity* entity, glm::vec3 touchPos,
                                                   platform::RaycastHit) {
    auto* ch = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
    // Workers in Effect are falling or on a flight that may not be interrupted by the finger. One
    // let go over nothing flies back as Free and passes this test.
    if (!ch || ch->currentState == CharacterState::Effect) return;

    ch->currentState = CharacterState::Hold;
    // currentWorkSpot is not cleared here: SendBack reads it on release to find the way back to
    // the same work spot.
    if (WorkSpotComponent* ws = ch->currentWorkSpot)
        // A worker no slot names has nothing to hand back.
        if (CharacterWorkingSpot* slot = gameStat->GetExistWorkSpot(ch, ws))
            gameEvent->onFinishWorking.Invoke(ch, ws, slot);
    // Caught in the air on its way home: home stays where it was going. Taken from mid-air, a
    // later let-go over nothing would leave it standing in the air, off the merge area.
    const auto flight = flights.find(ch);
    // Must be worked out before AbandonFlight, which erases the entry this is read from.
    const bool flyingHome = flight != flights.end() && !flight->second.chws;
    AbandonFlight(ch); // the finger has it now

    gameStat->isTouchingCharacter = true;
    touchingCharacter = ch;
    characterHoldPos = touchPos;
    platform::Transform* t = entity->transform;
    // Without a parent the held worker follows the finger alone and is not dragged along when the
    // merge area moves.
    t->SetParent(nullptr, true);
    SetLayer(ch, Definition::effectLayer);
    SetLiftedShadow(ch, true);
    if (ch->animator) ch->animator->Play(Definition::pinchHash);
    if (flyingHome) return;
    ch->initPos = t->GetPosition();
    ch->initRot = t->GetRotation();
}

void CharacterControlSystem::OnOneTouchMoved(glm::vec3 touchPos) {
    if (gameStat->isTouchingCharacter) characterHoldPos = touchPos;
}

void CharacterControlSystem::UpdateHoldCharacterMovement(float deltaTime) {
    if (!gameStat->isTouchingCharacter || !touchingCharacter || !gameStat->mainCamera) return;
    const platform::Camera* camera = gameStat->mainCamera;
    // Depth grows in proportion to the camera's height: with a field of view of 60, a camera at
    // height 14 gives 60 units and one at 21 gives 90.
    const float depth =
        fieldOfView * std::abs(camera->transform->GetPosition().y / holdReferenceCameraHeight);
    const glm::vec3 target = camera->ScreenToWorldPoint({characterHoldPos.x, characterHoldPos.y, depth});
    // Each frame closes a share of the remaining gap, so the worker slows down as it nears the
    // finger. At 60 frames per second the curve is read at 0.05, which without a curve means 5% of
    // the gap. The clamp keeps a long frame from overshooting: 0.5 seconds would give 1.5 on a
    // straight line, and becomes 1.
    const float e = platform::Clamp01(EaseOut(holdFollowRate * deltaTime));
    platform::Transform* t = touchingCharacter->owner->transform;
    const glm::vec3 position = t->GetPosition();
    t->SetPosition(position + (target - position) * e);
}

void CharacterControlSystem::UpdateDropTarget() {
    if (!gameStat->isTouchingCharacter || !touchingCharacter) {
        SetDropTarget(nullptr);
        return;
    }
    platform::RaycastHit hit;
    // The ray starts from the finger's screen position, not from the worker, which lags behind it.
    // The highlight therefore matches where the release would count.
    Tamsel::Entity* entity =
        TouchRay::Cast(*gameStat, characterHoldPos, gameStat->putableLayerMask.value, hit);
    const DropDecision decision = CharacterPutableData::DecideFor(entity, touchingCharacter, hit, gameStat);
    SetDropTarget(decision.Handled() && decision.target ? decision.target->gameObject : nullptr);
}

namespace {

// The renderers that show the object: its own and its children's, but not those of another entity
// standing on it (the free workers on the merge area, the workers in a spot's slots).
void Looks(platform::SceneObject* object, std::vector<platform::MeshRenderer*>& out) {
    for (auto& b : object->behaviours)
        if (auto* r = dynamic_cast<platform::MeshRenderer*>(b.get())) out.push_back(r);
    // A child with an EntityComponent is skipped with its whole subtree. The object passed in is
    // not tested itself, since a drop target is normally an entity's own object.
    for (platform::Transform* child : object->transform.children)
        if (!child->gameObject->GetBehaviour<Tamsel::EntityComponent>()) Looks(child->gameObject, out);
}

} // namespace

void CharacterControlSystem::SetDropTarget(platform::SceneObject* target) {
    // UpdateDropTarget calls this every frame; an unchanged target ends here without walking its
    // children.
    if (target == dropTarget) return;
    std::vector<platform::MeshRenderer*> renderers;
    // The old target is put out before the new one is lit. If one lies inside the other they can
    // share renderers, and the opposite order would leave those dark.
    if (dropTarget) Looks(dropTarget, renderers);
    for (platform::MeshRenderer* r : renderers)
        r->highlight = 0.0f;
    dropTarget = target;
    renderers.clear();
    if (dropTarget) Looks(dropTarget, renderers);
    for (platform::MeshRenderer* r : renderers)
        r->highlight = dropTargetHighlight;
}

void CharacterControlSystem::SetLiftedShadow(CharacterComponent* ch, bool lifted) {
    std::vector<platform::MeshRenderer*> renderers;
    ch->owner->gameObject->GetBehavioursInChildren(renderers, true);
    for (platform::MeshRenderer* r : renderers)
        r->shadowAnchor = lifted ? ch->owner->transform : nullptr;
}

void CharacterControlSystem::OnOneTouchEntityEnded(Tamsel::Entity* entity, glm::vec3,
                                                   platform::RaycastHit hit) {
    // A release without a held worker is ignored. Only the flag is cleared below;
    // touchingCharacter keeps naming the last worker, so code must test the flag before relying on
    // the pointer.
    if (!gameStat->isTouchingCharacter) return;
    gameStat->isTouchingCharacter = false;
    CharacterComponent* ch = touchingCharacter;
    // Layer, shadow and highlight are restored before the outcome is known, so every path below
    // starts from a worker that no longer looks held.
    SetLayer(ch, Definition::normalLayer);
    SetLiftedShadow(ch, false);
    SetDropTarget(nullptr);

    if (!entity) {
        // Free during the flight back, so the player can catch the worker again in the air.
        ch->currentState = CharacterState::Free;
        SendBack(ch);
        return;
    }
    auto* putable = entity->GetComponent<CharacterPutableComponent>();
    // True from the strategy means it has dealt with the worker, and nothing more is done here. An
    // entity without a strategy, or one that refuses, falls through to the flight back.
    if (putable && putable->characterPutableData &&
        putable->characterPutableData->OnTouchCharacterEnded(entity, ch, hit, gameStat, gameEvent))
        return;
    // Unlike after a release over nothing, the worker cannot be caught again until it has arrived,
    // because pick-up ignores Effect.
    ch->currentState = CharacterState::Effect;
    SendBack(ch);
}

void CharacterControlSystem::SendBack(CharacterComponent* ch) {
    if (WorkSpotComponent* ws = ch->currentWorkSpot) {
        if (CharacterWorkingSpot* slot = gameStat->GetFreeWorkSpot(ch, ws)) {
            HandToTweens(PlaceCharacterOnWorkingSpot(ch, ws, slot, placePeriod));
            return;
        }
        // Its slot was taken meanwhile: a flight to no slot would never end well, so it joins the
        // free workers instead.
        platform::Transform* mergeArea = MergeAreaTransform();
        // Replaces the pose recorded at the work spot by a point on the merge area, at the same
        // height new workers land on. The flight home below then ends there, and its first step
        // clears currentWorkSpot.
        ch->initPos = gameStat->GetRandomPositionOnMergeSpot() + up * mergeArea->GetPosition().y;
    }
    HandToTweens(ReturnFreeSpotIE(ch, returnPeriod));
}

void CharacterControlSystem::OnCharacterPutMergeArea(CharacterComponent* characterComponent,
                                                     glm::vec3 position) {
    CharacterComponent* ch = characterComponent;
    if (ch->animator) ch->animator->Play(Definition::idleAnimHash);
    // From here on the worker belongs to the merge area: a later release that finds no place sends
    // it back to its pick-up pose instead of to its former work spot.
    ch->currentWorkSpot = nullptr;
    ch->owner->transform->SetParent(MergeAreaTransform(), false);
    // Let go over the area's border, it steps inside rather than hang over the edge.
    ch->owner->transform->SetPosition(MergeAreaFootprint::Keep(*gameStat, position));
    ch->currentState = CharacterState::Free;
    gameEvent->onChangedCharactersCondition.Invoke();
}

// A plain function rather than a coroutine, so the flight is registered during the call. A pick-up
// or merge that comes before the routine's first step already finds the entry and can end it.
platform::Routine CharacterControlSystem::ReturnFreeSpotIE(CharacterComponent* characterComponent,
                                                           float period) {
    // Taken now: the routine's body first runs at its first step.
    return ReturnFreeSpotRoutine(characterComponent, period,
                                 BeginFlight(characterComponent, nullptr, nullptr));
}

platform::Routine CharacterControlSystem::ReturnFreeSpotRoutine(CharacterComponent* ch, float period,
                                                                std::uint64_t flight) {
    // The flight may have been ended before this first step; the worker then belongs to somebody
    // else and must not be reparented or moved.
    if (!IsFlying(ch, flight)) co_return;
    platform::Transform* t = ch->owner->transform;
    float time = 0.0f;
    ch->currentWorkSpot = nullptr;
    // The start pose is read before SetParent, which may change it.
    const glm::vec3 startPos = t->GetPosition();
    const glm::quat startRot = t->GetRotation();
    t->SetParent(MergeAreaTransform(), false);
    // Home moves with the merge area (ShiftMergeArea); where it left from goes along too.
    const glm::vec3 areaStart = MergeAreaPosition();
    while (time <= period) {
        const float k = EaseOut(time / period);
        const glm::vec3 from = startPos + (MergeAreaPosition() - areaStart);
        // initPos is read afresh each frame because ShiftMergeArea changes it. Halfway from 0 to a
        // home at 4 the worker is at 2; if the area has moved by 10, the ends are 10 and 14 and it
        // is at 12, the same place relative to the area.
        t->SetPositionAndRotation(from + (ch->initPos - from) * platform::Clamp01(k),
                                  platform::Lerp(startRot, ch->initRot, k));
        time += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
        if (!IsFlying(ch, flight)) co_return; // caught again, or merged
    }
    // Erased before the arrival, so handlers of the event it raises see a worker that is no longer
    // in flight.
    flights.erase(ch);
    ArriveFreeSpot(ch);
}

// Shared end of a flight home, reached by the routine's last step or by LandFlight. The state
// changes before the event, so handlers count the worker as free.
void CharacterControlSystem::ArriveFreeSpot(CharacterComponent* ch) {
    ch->currentState = CharacterState::Free;
    if (ch->animator) ch->animator->CrossFade(Definition::idleAnimHash, 0.1f);
    gameEvent->onChangedCharactersCondition.Invoke();
}

// --- The merge area goes along to other areas ------------------------------------------------

void CharacterControlSystem::OnStartAreaMovement(Area* targetArea) {
    if (!gameStat->mergeAreaEntity || !targetArea) return;
    HandToTweens(MergeAreaMovementIE(MergeAreaPlaceFor(targetArea), areaMovementPeriod));
}

glm::vec3 CharacterControlSystem::MergeAreaPlaceFor(const Area* area) const {
    const Area* first = gameStat->currentLevel ? gameStat->currentLevel->initArea : nullptr;
    if (!area || !first || !area->cameraTransform || !first->cameraTransform) return mergeAreaHome;
    // Sideways and along the ground only: the area keeps its height whatever the camera's.
    const glm::vec3 offset = area->cameraTransform->GetPosition() - first->cameraTransform->GetPosition();
    return mergeAreaHome + offset * GameStat::xz;
}

platform::Routine CharacterControlSystem::MergeAreaMovementIE(glm::vec3 endPosition, float period) {
    const glm::vec3 startPosition = MergeAreaPosition();
    float time = 0.0f;
    // The camera's curve and clock: both land in the same frame, so the area holds still on screen.
    while (time < period) {
        const float k = platform::Clamp01(EaseOut(time / period));
        // Passed on as a step from the current position, because the homes of returning workers
        // need the same step added. Going from 0 to 10, k of 0.3 and then 0.5 gives steps of 3 and
        // 2.
        ShiftMergeArea(startPosition + (endPosition - startPosition) * k - MergeAreaPosition());
        time += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }
    // The loop stops before drawing the full period, so this last step covers what is left and
    // puts the area exactly on endPosition.
    ShiftMergeArea(endPosition - MergeAreaPosition());
}

void CharacterControlSystem::ShiftMergeArea(glm::vec3 delta) {
    if (!gameStat->mergeAreaEntity) return;
    platform::Transform* area = gameStat->mergeAreaEntity->transform;
    // Free workers are its children and go along; their agents are off, so nothing needs warping.
    area->SetPosition(area->GetPosition() + delta);
    for (CharacterComponent* ch : gameStat->characterComponents) {
        const auto flight = flights.find(ch);
        // A flight to a slot aims at the slot's transform and is left alone. A resting worker
        // needs no change either, as its next pick-up records initPos anew.
        if (flight != flights.end() && !flight->second.chws) ch->initPos += delta;
    }
}

// --- Boost glow --------------------------------------------------------------------------------

void CharacterControlSystem::OnStartBoost() {
    entityManager->Foreach<CharacterGroup>(
        [](CharacterGroup& group) { Show(group.data1->boostEffect, true); });
    isBoosting = true;
    // Another boost during the glow restarts the count: a second one after 0.8 seconds keeps the
    // glow on until about 1.8 seconds after the first.
    boostEffectTimeCount = 0.0f;
}

void CharacterControlSystem::CountBoostEffectActiveTime(float deltaTime) {
    if (!isBoosting) return;
    boostEffectTimeCount += deltaTime;
    if (boostEffectTimeCount < boostEffectPeriod) return;
    boostEffectTimeCount = 0.0f;
    isBoosting = false;
    entityManager->Foreach<CharacterGroup>([](CharacterGroup& group) {
        platform::SceneObject* effect = group.data1->boostEffect;
        if (effect && effect->ActiveSelf()) effect->SetActive(false);
    });
}

// --- Work spots --------------------------------------------------------------------------------

void CharacterControlSystem::OnCharacterPutFreeWorkingSpot(CharacterComponent* ch, WorkSpotComponent* ws,
                                                           CharacterWorkingSpot* chws) {
    // Set before the routine is handed over, so the worker cannot be picked up between the drop
    // and its arrival in the slot.
    ch->currentState = CharacterState::Effect;
    HandToTweens(PlaceCharacterOnWorkingSpot(ch, ws, chws, placePeriod));
}

platform::Routine CharacterControlSystem::PlaceCharacterOnWorkingSpot(CharacterComponent* ch,
                                                                      WorkSpotComponent* ws,
                                                                      CharacterWorkingSpot* chws,
                                                                      float period) {
    // Checked in a plain function, so a missing slot throws at the caller and not later inside the
    // running routine. It also comes before BeginFlight, so a failed call leaves no entry behind.
    if (!chws || !chws->spotTransform) throw std::invalid_argument("placing a worker on a missing slot");
    return PlaceRoutine(ch, ws, chws, period, BeginFlight(ch, ws, chws));
}

platform::Routine CharacterControlSystem::PlaceRoutine(CharacterComponent* ch, WorkSpotComponent* ws,
                                                       CharacterWorkingSpot* chws, float period,
                                                       std::uint64_t flight) {
    if (!IsFlying(ch, flight)) co_return;
    platform::Transform* t = ch->owner->transform;
    float time = 0.0f;
    const glm::vec3 startPos = t->GetPosition();
    const glm::quat startRot = t->GetRotation();
    // Claims the slot for the whole flight, not just on arrival. If the worker is caught on the
    // way, AbandonFlight clears the claim again.
    chws->character = ch;
    while (time <= period) {
        const float k = EaseOut(time / period);
        // The slot's pose is read every frame, so the flight still ends on it if the slot moves
        // meanwhile.
        const platform::Transform* spot = chws->spotTransform;
        t->SetPositionAndRotation(startPos + (spot->GetPosition() - startPos) * platform::Clamp01(k),
                                  platform::Lerp(startRot, spot->GetRotation(), k));
        time += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
        if (!IsFlying(ch, flight)) co_return; // caught again, or merged
    }
    flights.erase(ch);
    ArriveWorkingSpot(ch, ws, chws);
}

void CharacterControlSystem::ArriveWorkingSpot(CharacterComponent* ch, WorkSpotComponent* ws,
                                               CharacterWorkingSpot* chws) {
    // Sets the exact pose of the slot: the routine's last drawn frame can fall short of it, and
    // LandFlight may come here from anywhere along the way.
    ch->owner->transform->SetPositionAndRotation(chws->spotTransform->GetPosition(),
                                                 chws->spotTransform->GetRotation());
    // Raised before the state becomes Work, so its handlers still see the state of the flight.
    // onChangedCharactersCondition follows the change, so its handlers see a working worker.
    gameEvent->onStartWorking.Invoke(ch, ws, chws);
    ch->currentState = CharacterState::Work;
    gameEvent->onChangedCharactersCondition.Invoke();
    // Raised on arrival in any slot; the kind of work spot is not tested here.
    gameEvent->onCharacterPlacedFishingSpot.Invoke();
}
