/*
 * Enters EntityComponent in the behaviour registry under the name content uses.
 */
#include "core/CoreTypes.h"

#include "core/EntityComponent.h"
#include "platform/scene/TypeRegistry.h"

namespace Tamsel {

void RegisterCoreTypes() {
    platform::BehaviourRegistry::Register<EntityComponent>("EntityComponent");
}

} // namespace Tamsel
