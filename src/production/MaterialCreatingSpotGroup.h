#pragma once

#include "characters/WorkSpotComponent.h"
#include "core/ComponentGroup.h"
#include "production/MaterialCreatingComponent.h"

// Every work spot is a member; data2 is null on spots without a MaterialCreatingComponent.
class MaterialCreatingSpotGroup
    : public Tamsel::ComponentGroupOf<MaterialCreatingSpotGroup, WorkSpotComponent,
                                      MaterialCreatingComponent> {};
