/*
 * Ties names to types in two registries, so the string must stay the same when a class is renamed
 * if content refers to it.
 */
#include "game/GameRecordTypes.h"

#include "characters/MergeableType.h"
#include "game/Area.h"
#include "game/FishData.h"
#include "game/Level.h"
#include "game/ResourcesData.h"
#include "game/Stage.h"
#include "platform/scene/TypeRegistry.h"

void RegisterGameRecordTypes() {
    using platform::BehaviourRegistry;
    BehaviourRegistry::Register<Level>("Level");
    BehaviourRegistry::Register<Area>("Area");
    BehaviourRegistry::Register<Stage>("Stage");

    using platform::DataAssetRegistry;
    // Data assets derive from DataAsset, not SceneBehaviour, hence the separate registry.
    DataAssetRegistry::Register<ResourcesData>("ResourcesData");
    DataAssetRegistry::Register<FishData>("FishData");
}
