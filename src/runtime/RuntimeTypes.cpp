/*
 * Registers the updater behaviour under the same name that RegisterGameTypes uses.
 */
#include "runtime/RuntimeTypes.h"

#include "platform/scene/TypeRegistry.h"
#include "runtime/GameMainUpdater.h"

namespace Tamsel {

void RegisterRuntimeTypes() {
    platform::BehaviourRegistry::Register<GameMainUpdater>("GameMainUpdater");
}

} // namespace Tamsel
