/*
 * Lists the folder's component and group types as compile-time tuples, each row pairing a type
 * with its name, and declares the function that registers the behaviours and data assets. The
 * tuples only hold data; registering from them is up to the code that reads them.
 */
#pragma once

#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/MergeAreaComponent.h"
#include "characters/TopDownCharacterGroup.h"
#include "characters/TopDownCharacterMovementComponent.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "core/TypeRow.h"

#include <tuple>

// The entity types of the characters folder, in registration order.
inline constexpr std::tuple characterComponentTypes{
    Tamsel::TypeRow<CharacterComponent>{"CharacterComponent"},
    Tamsel::TypeRow<CharacterPutableComponent>{"CharacterPutableComponent"},
    Tamsel::TypeRow<MergeAreaComponent>{"MergeAreaComponent"},
    Tamsel::TypeRow<WorkSpotComponent>{"WorkSpotComponent"},
    Tamsel::TypeRow<TopDownCharacterMovementComponent>{"TopDownCharacterMovementComponent"},
};
// Kept apart from the components; a new group needs its header included above and a row here.
inline constexpr std::tuple characterGroupTypes{
    Tamsel::TypeRow<CharacterGroup>{"CharacterGroup"},
    Tamsel::TypeRow<WorkSpotGroup>{"WorkSpotGroup"},
    Tamsel::TypeRow<TopDownCharacterGroup>{"TopDownCharacterGroup"},
};

// Registers the folder's behaviours and data assets under their class names.
void RegisterCharacterTypes();
