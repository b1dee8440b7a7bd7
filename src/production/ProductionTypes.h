/*
 * Lists the component and group types of the production folder as two constant tuples, each row
 * tying a C++ type to its name string. The tuples are only data and register nothing by
 * themselves, whereas behaviours are registered by calling RegisterProductionTypes.
 */
#pragma once

#include "core/TypeRow.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "production/StockSpotComponent.h"
#include "production/StockSpotGroup.h"

#include <tuple>

// The entity types of the production folder, in registration order.
inline constexpr std::tuple productionComponentTypes{
    Tamsel::TypeRow<BuildingComponent>{"BuildingComponent"},
    Tamsel::TypeRow<BuildSpotComponent>{"BuildSpotComponent"},
    Tamsel::TypeRow<MaterialCarryingComponent>{"MaterialCarryingComponent"},
    Tamsel::TypeRow<MaterialComponent>{"MaterialComponent"},
    Tamsel::TypeRow<MaterialCreatingComponent>{"MaterialCreatingComponent"},
    Tamsel::TypeRow<StockSpotComponent>{"StockSpotComponent"},
};
// Each row has a type of its own, so code has to walk the tuple through templates, not a runtime
// index. A new group needs its header above and a row here.
inline constexpr std::tuple productionGroupTypes{
    Tamsel::TypeRow<BuildingSpotGroup>{"BuildingSpotGroup"},
    Tamsel::TypeRow<MaterialCarryingSpotGroup>{"MaterialCarryingSpotGroup"},
    Tamsel::TypeRow<MaterialCreatingSpotGroup>{"MaterialCreatingSpotGroup"},
    Tamsel::TypeRow<StockSpotGroup>{"StockSpotGroup"},
};

// Registers the folder's behaviours and data assets under their class names.
void RegisterProductionTypes();
