#include "core/CoreTypes.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/MergeAreaComponent.h"
#include "characters/TopDownCharacterMovementComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "economy/BonusMoneyTextEffectComponent.h"
#include "economy/MoneyEffectComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/TapEffectComponent.h"
#include "platform/scene/TypeRegistry.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/StockSpotComponent.h"
#include "services/LifeTimeComponent.h"
#include "services/SpawnSoundComponent.h"

namespace Tamsel {

void RegisterCoreTypes() {
    platform::BehaviourRegistry::Register<EntityComponent>("EntityComponent");

    using Components = platform::TypeRegistry<IComponent>;
    Components::Register<BonusMoneyTextEffectComponent>("BonusMoneyTextEffectComponent");
    Components::Register<BuildingComponent>("BuildingComponent");
    Components::Register<BuildSpotComponent>("BuildSpotComponent");
    Components::Register<CharacterComponent>("CharacterComponent");
    Components::Register<CharacterPutableComponent>("CharacterPutableComponent");
    Components::Register<MaterialCarryingComponent>("MaterialCarryingComponent");
    Components::Register<MaterialComponent>("MaterialComponent");
    Components::Register<MaterialCreatingComponent>("MaterialCreatingComponent");
    Components::Register<MergeAreaComponent>("MergeAreaComponent");
    Components::Register<MoneyEffectComponent>("MoneyEffectComponent");
    Components::Register<ObjectLockComponent>("ObjectLockComponent");
    Components::Register<StockSpotComponent>("StockSpotComponent");
    Components::Register<TapEffectComponent>("TapEffectComponent");
    Components::Register<WorkSpotComponent>("WorkSpotComponent");
    Components::Register<LifeTimeComponent>("LifeTimeComponent");
    Components::Register<SpawnSoundComponent>("SpawnSoundComponent");
    Components::Register<TopDownCharacterMovementComponent>("TopDownCharacterMovementComponent");
}

} // namespace Tamsel
