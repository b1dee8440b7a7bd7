// CharacterControlSystem: two workers of one kind becoming one of the next kind.
#include "characters/CharacterComponent.h"
#include "characters/CharacterControlSystem.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/math/Math.h"
#include "runtime/GameFunction.h"
#include "services/TweenSystem.h"

namespace {

// The next level of ch's kind, made from its template; null (nothing made) at the top level, and
// null (the copy left unannounced) for a template that makes no worker.
CharacterComponent* SpawnNextLevel(Tamsel::GameFunction& functions, const CharacterComponent* ch) {
    if (!HasNextLevel(ch->characterType)) return nullptr;
    Tamsel::Entity* entity = functions.onSpawnEntityFromPool(ch->characterType->nextPrefab);
    return entity ? entity->GetComponent<CharacterComponent>() : nullptr;
}

void Hide(platform::SceneObject* object) {
    if (object) object->SetActive(false);
}

} // namespace

void CharacterControlSystem::OnCharacterPutFreeOtherCharacter(CharacterComponent* ch1,
                                                              CharacterComponent* ch2) {
    MergeCharacter(ch1, ch2);
}

void CharacterControlSystem::OnCharacterPutWorkingOtherCharacter(CharacterComponent* ch1,
                                                                 CharacterComponent* ch2,
                                                                 CharacterWorkingSpot* chws) {
    MergeWorkingCharacter(ch1, ch2, chws);
}

void CharacterControlSystem::OnCharacterPutFullWorkingSpot(CharacterComponent* ch1, CharacterComponent* ch2,
                                                           CharacterWorkingSpot* chws) {
    EndFlightsForMerge(ch1, ch2); // a worker flying back to its slot takes it first
    ch2->currentState = CharacterState::Effect;
    ch1->currentState = CharacterState::Effect;
    HandToTweens(MergeWorkingCharacterIE(ch1, ch2, chws, mergeMovePeriod));
}

void CharacterControlSystem::OnMergeCharacterButtonPushed() {
    mergeableCharacters.clear();
    const ResourcesData* resources = gameStat->resourceData;
    if (!resources) return;
    for (const MergeableType* kind : resources->mergeableTypes) {
        if (!HasNextLevel(kind)) continue;
        for (CharacterComponent* ch : gameStat->characterComponents) {
            if (ch->characterType != kind || !IsMergeCandidate(ch)) continue;
            mergeableCharacters.push_back(ch);
            if (mergeableCharacters.size() < 2) continue;
            CharacterComponent* first = mergeableCharacters[0];
            CharacterComponent* second = mergeableCharacters[1];
            // A worker still flying home would land Free in the middle of the merge move.
            EndFlightsForMerge(first, second);
            second->currentState = CharacterState::Effect;
            first->currentState = CharacterState::Effect;
            HandToTweens(AutoMergeIE(first, second, mergeMovePeriod));
            return;
        }
        mergeableCharacters.clear();
    }
}

void CharacterControlSystem::MergeCharacter(CharacterComponent* ch1, CharacterComponent* ch2) {
    CharacterComponent* merged = SpawnNextLevel(*gameFunction, ch1);
    if (!merged) return;
    EndFlightsForMerge(ch1, ch2); // so the new worker stands on the ground, and no flight outlives ch2
    platform::Transform* t = merged->owner->transform;
    t->SetParent(MergeAreaTransform(), false);
    const platform::Transform* place = ch2->owner->transform;
    t->SetPositionAndRotation(place->GetPosition(), place->GetRotation());
    merged->currentWorkSpot = nullptr;
    merged->currentState = CharacterState::Free;
    Hide(merged->boostEffect);
    // A pooled copy comes back as it was left: maybe held, maybe mid-animation.
    SetLayer(merged, Definition::normalLayer);
    if (merged->animator) merged->animator->Play(Definition::idleAnimHash);

    gameEvent->onSpawnedEntity.Invoke(merged->owner);
    SpawnMergeEffect(t->GetPosition());
    gameEvent->onRemovedEntity.Invoke(ch1->owner);
    gameEvent->onRemovedEntity.Invoke(ch2->owner);
    gameEvent->onChangedCharactersCondition.Invoke();
    gameEvent->onCharacterMerged.Invoke();
}

void CharacterControlSystem::MergeWorkingCharacter(CharacterComponent* ch1, CharacterComponent* ch2,
                                                   CharacterWorkingSpot* chws) {
    CharacterComponent* merged = SpawnNextLevel(*gameFunction, ch1);
    if (!merged) return;
    // A worker flying back to its slot gets there first, so the new one takes over a seated worker.
    EndFlightsForMerge(ch1, ch2);
    platform::Transform* t = merged->owner->transform;
    const platform::Transform* place = ch2->owner->transform;
    t->SetPositionAndRotation(place->GetPosition(), place->GetRotation());
    merged->currentState = CharacterState::Work;
    Hide(merged->boostEffect);
    SetLayer(merged, Definition::normalLayer);

    WorkSpotComponent* workSpot = ch2->currentWorkSpot;
    ch2->currentWorkSpot = nullptr;
    gameEvent->onAlternateWorking.Invoke(merged, ch2, workSpot, chws);
    gameEvent->onSpawnedEntity.Invoke(merged->owner);
    SpawnMergeEffect(t->GetPosition());
    gameEvent->onRemovedEntity.Invoke(ch1->owner);
    gameEvent->onRemovedEntity.Invoke(ch2->owner);
    gameEvent->onChangedCharactersCondition.Invoke();
}

platform::Routine CharacterControlSystem::MergeMoveIE(CharacterComponent* ch1, CharacterComponent* ch2,
                                                      float period) {
    platform::Transform* t = ch1->owner->transform;
    const platform::Transform* target = ch2->owner->transform;
    float time = 0.0f;
    const glm::vec3 startPos = t->GetPosition();
    const glm::quat startRot = t->GetRotation();
    while (time <= period) {
        const float k = EaseOut(time / period);
        // The target is read again every step: ch2 may move meanwhile.
        t->SetPositionAndRotation(startPos + (target->GetPosition() - startPos) * platform::Clamp01(k),
                                  platform::Lerp(startRot, target->GetRotation(), k));
        time += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }
}

platform::Routine CharacterControlSystem::MergeWorkingCharacterIE(CharacterComponent* ch1,
                                                                  CharacterComponent* ch2,
                                                                  CharacterWorkingSpot* chws, float period) {
    co_await MergeMoveIE(ch1, ch2, period);
    MergeWorkingCharacter(ch1, ch2, chws);
}

platform::Routine CharacterControlSystem::AutoMergeIE(CharacterComponent* ch1, CharacterComponent* ch2,
                                                      float period) {
    co_await MergeMoveIE(ch1, ch2, period);
    MergeCharacter(ch1, ch2);
}

void CharacterControlSystem::SpawnMergeEffect(glm::vec3 position) {
    if (!gameStat->mergeEffectPrefab) return; // a scene without the effect
    Tamsel::Entity* entity = gameFunction->onSpawnEntityFromPool(gameStat->mergeEffectPrefab);
    if (!entity) return;
    entity->transform->SetPosition(position);
    gameEvent->onSpawnedEntity.Invoke(entity);
}
