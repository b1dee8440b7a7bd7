#pragma once

#include "core/TypeRow.h"
#include "services/LifeTimeComponent.h"
#include "services/LifeTimeGroup.h"
#include "services/SpawnSoundComponent.h"

#include <tuple>

// The entity types of the services folder, in registration order.
inline constexpr std::tuple serviceComponentTypes{
    Tamsel::TypeRow<LifeTimeComponent>{"LifeTimeComponent"},
    Tamsel::TypeRow<SpawnSoundComponent>{"SpawnSoundComponent"},
};
inline constexpr std::tuple serviceGroupTypes{
    Tamsel::TypeRow<LifeTimeGroup>{"LifeTimeGroup"},
};
