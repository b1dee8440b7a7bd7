// GameStat's queries on the merge area, the work spots' slots and merge partners.
#include "characters/CharacterComponent.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"
#include "platform/math/Random.h"
#include "runtime/GameStat.h"
#include "shell/Singleton.h"

#include <algorithm>

int LevelOf(const CharacterComponent* ch) {
    const ResourcesData* resources = Singleton::instance ? Singleton::instance->resourceData : nullptr;
    if (!resources) return -1;
    const auto& kinds = resources->mergeableTypes;
    const auto it = std::find(kinds.begin(), kinds.end(), ch->characterType);
    return it == kinds.end() ? -1 : static_cast<int>(it - kinds.begin());
}

glm::vec3 GameStat::GetRandomPositionOnMergeSpot() {
    const glm::vec3 p = mergeAreaEntity->transform->GetPosition() * xz;
    const glm::vec3 size = mergeAreaCollider ? mergeAreaCollider->GetBounds().Size() : glm::vec3(0.0f);
    // x first, then z: a seed gives the same spot on every platform.
    const float dx = platform::Random::Range(-0.5f * size.x, 0.5f * size.x);
    const float dz = platform::Random::Range(-0.5f * size.z, 0.5f * size.z);
    return p + glm::vec3(dx, 0.0f, dz);
}

glm::vec3 GameStat::GetMiddlePositionOnMergeSpot() {
    return mergeAreaEntity->transform->GetPosition() * xz;
}

bool GameStat::CheckIsMergeAble() {
    const ResourcesData* resources = Singleton::instance ? Singleton::instance->resourceData : nullptr;
    if (!resources) return false;
    for (const MergeableType* kind : resources->mergeableTypes) {
        if (!HasNextLevel(kind)) continue;
        int count = 0;
        for (const CharacterComponent* ch : characterComponents)
            if (ch->characterType == kind && IsMergeCandidate(ch) && ++count == 2) return true;
    }
    return false;
}

CharacterWorkingSpot* GameStat::GetFreeWorkSpot(CharacterComponent*, WorkSpotComponent* ws) {
    for (CharacterWorkingSpot& slot : ws->characterWorkingSpots)
        if (!slot.character && !slot.isLock) return &slot;
    return nullptr;
}

CharacterWorkingSpot* GameStat::GetExistWorkSpot(CharacterComponent* ch, WorkSpotComponent* ws) {
    for (CharacterWorkingSpot& slot : ws->characterWorkingSpots)
        if (slot.character == ch) return &slot;
    return nullptr;
}

CharacterComponent* GameStat::GetSameTypeWorkingCharacter(CharacterComponent* characterComponent,
                                                          WorkSpotComponent* workSpotComponent) {
    for (CharacterWorkingSpot& slot : workSpotComponent->characterWorkingSpots) {
        CharacterComponent* worker = slot.character;
        if (worker && worker->characterType == characterComponent->characterType &&
            worker->currentState != CharacterState::Effect)
            return worker;
    }
    return nullptr;
}

bool GameStat::IsCheckWorkSpotFull(WorkSpotComponent* workSpotComponent) {
    for (const CharacterWorkingSpot& slot : workSpotComponent->characterWorkingSpots)
        if (!slot.character) return false;
    return true;
}
