#include "production/ProductionTypes.h"

#include "platform/scene/TypeRegistry.h"
#include "production/BreakMaterial.h"

void RegisterProductionTypes() {
    platform::BehaviourRegistry::Register<BreakMaterial>("BreakMaterial");
}
