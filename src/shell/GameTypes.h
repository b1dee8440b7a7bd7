#pragma once

#include "characters/CharacterTypes.h"
#include "economy/EconomyTypes.h"
#include "production/ProductionTypes.h"
#include "services/ServiceTypes.h"

#include <tuple>

// Every entity type of the game, the folders' tables strung together. The type numbering and the
// name registry both walk these two lists, so ids, bits and slots follow this order.
inline constexpr auto gameComponentTypes = std::tuple_cat(characterComponentTypes, economyComponentTypes,
                                                          productionComponentTypes, serviceComponentTypes);
inline constexpr auto gameGroupTypes =
    std::tuple_cat(characterGroupTypes, economyGroupTypes, productionGroupTypes, serviceGroupTypes);

// Numbers the entity types (as Singleton::Init does; the first call wins) and registers every
// content type of the game under its class name: behaviours, components and data assets of every
// folder. Call at start-up before content is read; repeats change nothing.
void RegisterGameTypes();

// Numbers the component and group types from the lists above; later calls do nothing.
void InitGameTypeNumbers();
