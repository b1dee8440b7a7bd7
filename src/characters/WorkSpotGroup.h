/*
 * Groups entities that hold a WorkSpotComponent, reached through data1.
 */
#pragma once

#include "characters/WorkSpotComponent.h"
#include "core/ComponentGroup.h"

class WorkSpotGroup : public Tamsel::ComponentGroupOf<WorkSpotGroup, WorkSpotComponent> {};
