/*
 * Fills the chunk table from the registered group types.
 */
#include "core/EntityManager.h"

namespace Tamsel {

EntityManager::EntityManager() {
    if (!ECSDefinition::initialized) throw std::logic_error("EntityManager built before ECSDefinition::Init");
    groupNumbers = ECSDefinition::groupNumbers;
    componentChunks.resize(static_cast<size_t>(groupNumbers));
    for (auto& type : ECSDefinition::groupTypes) {
        int slot = ECSDefinition::GetComponentGroupIDSlot(type.type);
        // The index is the type's slot, not its place in the list, so the table gets its full size
        // first.
        componentChunks[static_cast<size_t>(slot)] = std::make_unique<ComponentChunk>(type.create(), slot);
    }
}

} // namespace Tamsel
