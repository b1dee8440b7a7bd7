/*
 * Makes the game's content types known by name to the platform's two registries: behaviours go
 * into one and data assets into the other. The core types are registered first, through their own
 * function.
 */
#include "runtime/GameTypes.h"

#include "characters/AnimationEventHandler.h"
#include "characters/CharacterPutableData.h"
#include "characters/MergeAreaPutableData.h"
#include "characters/MergeableType.h"
#include "characters/OtherCharacterPutableData.h"
#include "characters/WorkSpotPutableData.h"
#include "core/CoreTypes.h"
#include "economy/AreaMoveButton.h"
#include "economy/EffectSpawnUI.h"
#include "economy/GamePlayUI.h"
#include "economy/UpgradeData.h"
#include "platform/scene/TypeRegistry.h"
#include "production/BreakMaterial.h"
#include "runtime/Area.h"
#include "runtime/FishData.h"
#include "runtime/GameMainUpdater.h"
#include "runtime/Level.h"
#include "runtime/ResourcesData.h"
#include "runtime/Stage.h"

namespace Tamsel {

void RegisterGameTypes() {
    RegisterCoreTypes();

    using platform::BehaviourRegistry;
    // RegisterRuntimeTypes registers this same class under the same name, so a rename has to be
    // made in both places.
    BehaviourRegistry::Register<GameMainUpdater>("GameMainUpdater");
    BehaviourRegistry::Register<Level>("Level");
    BehaviourRegistry::Register<Area>("Area");
    BehaviourRegistry::Register<Stage>("Stage");
    BehaviourRegistry::Register<AnimationEventHandler>("AnimationEventHandler");
    BehaviourRegistry::Register<BreakMaterial>("BreakMaterial");
    BehaviourRegistry::Register<GamePlayUI>("GamePlayUI");
    BehaviourRegistry::Register<AreaMoveButton>("AreaMoveButton");
    BehaviourRegistry::Register<EffectSpawnUI>("EffectSpawnUI");

    using platform::DataAssetRegistry;
    // The name is a plain string that the compiler does not compare with the type beside it. When
    // a class is renamed, or a line is copied for a new one, check that both halves of the line
    // still agree.
    DataAssetRegistry::Register<ResourcesData>("ResourcesData");
    DataAssetRegistry::Register<FishData>("FishData");
    DataAssetRegistry::Register<MergeableType>("MergeableType");
    DataAssetRegistry::Register<CharacterPutableData>("CharacterPutableData");
    DataAssetRegistry::Register<MergeAreaPutableData>("MergeAreaPutableData");
    DataAssetRegistry::Register<OtherCharacterPutableData>("OtherCharacterPutableData");
    DataAssetRegistry::Register<WorkSpotPutableData>("WorkSpotPutableData");
    DataAssetRegistry::Register<UpgradeData>("UpgradeData");
}

} // namespace Tamsel
