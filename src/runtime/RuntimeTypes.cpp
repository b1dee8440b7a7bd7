#include "runtime/RuntimeTypes.h"

#include "characters/MergeableType.h"
#include "platform/scene/TypeRegistry.h"
#include "runtime/Area.h"
#include "runtime/FishData.h"
#include "runtime/GameMainUpdater.h"
#include "runtime/Level.h"
#include "runtime/ResourcesData.h"
#include "runtime/Stage.h"

namespace Tamsel {

void RegisterRuntimeTypes() {
    using platform::BehaviourRegistry;
    BehaviourRegistry::Register<GameMainUpdater>("GameMainUpdater");
    BehaviourRegistry::Register<Level>("Level");
    BehaviourRegistry::Register<Area>("Area");
    BehaviourRegistry::Register<Stage>("Stage");

    using platform::DataAssetRegistry;
    DataAssetRegistry::Register<ResourcesData>("ResourcesData");
    DataAssetRegistry::Register<FishData>("FishData");
}

} // namespace Tamsel
