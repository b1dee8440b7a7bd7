/*
 * Registers the production behaviours under fixed strings; the names are separate from the
 * classes, so renaming a class leaves its string unchanged.
 */
#include "production/ProductionTypes.h"

#include "platform/scene/TypeRegistry.h"
#include "production/BreakMaterial.h"
#include "production/Building.h"
#include "production/ItemPutArea.h"

void RegisterProductionTypes() {
    platform::BehaviourRegistry::Register<BreakMaterial>("BreakMaterial");
    platform::BehaviourRegistry::Register<Building>("Building");
    platform::BehaviourRegistry::Register<ItemPutArea>("ItemPutArea");
}
