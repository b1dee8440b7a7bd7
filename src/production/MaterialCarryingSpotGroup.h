#pragma once

#include "characters/WorkSpotComponent.h"
#include "core/ComponentGroup.h"
#include "production/MaterialCarryingComponent.h"

// Every work spot is a member; data2 is null on spots without a MaterialCarryingComponent.
class MaterialCarryingSpotGroup
    : public Tamsel::ComponentGroupOf<MaterialCarryingSpotGroup, WorkSpotComponent,
                                      MaterialCarryingComponent> {};
