#pragma once

#include "characters/WorkSpotComponent.h"
#include "core/ComponentGroup.h"
#include "production/BuildSpotComponent.h"

// Every work spot is a member; data2 is null on spots without a BuildSpotComponent.
class BuildingSpotGroup
    : public Tamsel::ComponentGroupOf<BuildingSpotGroup, WorkSpotComponent, BuildSpotComponent> {};
