#pragma once

#include "core/TypeRow.h"
#include "economy/BonusMoneyTextEffectComponent.h"
#include "economy/MoneyEffectComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "economy/TapEffectComponent.h"
#include "economy/TapEffectGroup.h"

#include <tuple>

// The entity types of the economy folder, in registration order.
inline constexpr std::tuple economyComponentTypes{
    Tamsel::TypeRow<BonusMoneyTextEffectComponent>{"BonusMoneyTextEffectComponent"},
    Tamsel::TypeRow<MoneyEffectComponent>{"MoneyEffectComponent"},
    Tamsel::TypeRow<ObjectLockComponent>{"ObjectLockComponent"},
    Tamsel::TypeRow<TapEffectComponent>{"TapEffectComponent"},
};
inline constexpr std::tuple economyGroupTypes{
    Tamsel::TypeRow<ObjectLockGroup>{"ObjectLockGroup"},
    Tamsel::TypeRow<TapEffectGroup>{"TapEffectGroup"},
};

// Registers the folder's behaviours and data assets under their class names.
void RegisterEconomyTypes();
