#pragma once

#include "characters/CharacterComponent.h"
#include "characters/MergeableType.h"

class ResourcesData;

// A kind whose two characters make something: the top level has no next template, and pairing two
// of it would leave both waiting for a merge that never comes.
inline bool HasNextLevel(const MergeableType* kind) {
    return kind && kind->nextPrefab;
}

// Stands free on the merge area: neither held, nor in a scripted move, nor at a work spot.
inline bool IsMergeCandidate(const CharacterComponent* ch) {
    return ch->currentState != CharacterState::Effect && ch->currentState != CharacterState::Hold &&
           !ch->currentWorkSpot;
}

// The character's level: its kind's index in ResourcesData.mergeableTypes; -1 for a kind not
// there or without resources.
int LevelOf(const ResourcesData* resources, const CharacterComponent* ch);
