#include "core/ECSDefinition.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/MergeAreaComponent.h"
#include "characters/TopDownCharacterGroup.h"
#include "characters/TopDownCharacterMovementComponent.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "economy/BonusMoneyTextEffectComponent.h"
#include "economy/MoneyEffectComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "economy/TapEffectComponent.h"
#include "economy/TapEffectGroup.h"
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
#include "services/LifeTimeComponent.h"
#include "services/LifeTimeGroup.h"
#include "services/SpawnSoundComponent.h"

namespace Tamsel {

void ECSDefinition::Init() {
    if (initialized) return;
    initialized = true;

    // The game's component types; ids and bits follow this order.
    RegisterComponent<BonusMoneyTextEffectComponent>();
    RegisterComponent<BuildingComponent>();
    RegisterComponent<BuildSpotComponent>();
    RegisterComponent<CharacterComponent>();
    RegisterComponent<CharacterPutableComponent>();
    RegisterComponent<MaterialCarryingComponent>();
    RegisterComponent<MaterialComponent>();
    RegisterComponent<MaterialCreatingComponent>();
    RegisterComponent<MergeAreaComponent>();
    RegisterComponent<MoneyEffectComponent>();
    RegisterComponent<ObjectLockComponent>();
    RegisterComponent<StockSpotComponent>();
    RegisterComponent<TapEffectComponent>();
    RegisterComponent<WorkSpotComponent>();
    RegisterComponent<LifeTimeComponent>();
    RegisterComponent<SpawnSoundComponent>();
    RegisterComponent<TopDownCharacterMovementComponent>();

    // The game's group types; chunk slots follow this order.
    RegisterGroup<BuildingSpotGroup>();
    RegisterGroup<CharacterGroup>();
    RegisterGroup<MaterialCarryingSpotGroup>();
    RegisterGroup<MaterialCreatingSpotGroup>();
    RegisterGroup<ObjectLockGroup>();
    RegisterGroup<StockSpotGroup>();
    RegisterGroup<TapEffectGroup>();
    RegisterGroup<WorkSpotGroup>();
    RegisterGroup<LifeTimeGroup>();
    RegisterGroup<TopDownCharacterGroup>();
}

void ECSDefinition::Unregistered(const char* kind, const char* typeName) {
    throw std::out_of_range(std::string("not a registered ") + kind + " type: " + typeName);
}

} // namespace Tamsel
