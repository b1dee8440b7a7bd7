/*
 * Makes the economy folder's scene behaviours and its UpgradeData asset known to the platform by
 * string name, in one call; the entity components and groups are not part of it, as they stand in
 * the tuples of EconomyTypes.h.
 */
#include "economy/EconomyTypes.h"

#include "economy/AreaMoveButton.h"
#include "economy/AwayEarningsUI.h"
#include "economy/EffectSpawnUI.h"
#include "economy/GamePlayUI.h"
#include "economy/HintUI.h"
#include "economy/SettingsUI.h"
#include "economy/UpgradeData.h"
#include "economy/UpgradeUI.h"
#include "platform/scene/TypeRegistry.h"

void RegisterEconomyTypes() {
    using platform::BehaviourRegistry;
    BehaviourRegistry::Register<GamePlayUI>("GamePlayUI");
    BehaviourRegistry::Register<AwayEarningsUI>("AwayEarningsUI");
    BehaviourRegistry::Register<AreaMoveButton>("AreaMoveButton");
    BehaviourRegistry::Register<EffectSpawnUI>("EffectSpawnUI");
    BehaviourRegistry::Register<UpgradeButton>("UpgradeButton");
    BehaviourRegistry::Register<UpgradeUI>("UpgradeUI");
    BehaviourRegistry::Register<SettingsUI>("SettingsUI");
    BehaviourRegistry::Register<HintUI>("HintUI");

    // A data asset, not a scene behaviour, so it goes into the other registry.
    platform::DataAssetRegistry::Register<UpgradeData>("UpgradeData");
}
