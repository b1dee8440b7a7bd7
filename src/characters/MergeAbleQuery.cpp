// GameStat's query of whether the merge button has a pair to merge.
#include "characters/CharacterComponent.h"
#include "runtime/GameStat.h"
#include "shell/Singleton.h"

#include <algorithm>

namespace {

// Standing on the merge area: not working, not held, not falling or merging.
bool IsMergeEligible(const CharacterComponent* ch) {
    return ch && ch->currentState != CharacterState::Effect && ch->currentState != CharacterState::Hold &&
           !ch->currentWorkSpot;
}

} // namespace

bool GameStat::CheckIsMergeAble() {
    const ResourcesData* resources = Singleton::instance ? Singleton::instance->resourceData : nullptr;
    if (!resources) return false;
    for (const MergeableType* kind : resources->mergeableTypes) {
        if (!kind) continue;
        const auto count = std::count_if(
            characterComponents.begin(), characterComponents.end(),
            [&](const CharacterComponent* ch) { return IsMergeEligible(ch) && ch->characterType == kind; });
        if (count >= 2) return true;
    }
    return false;
}
