/*
 * Turns failed type lookups into exceptions naming the kind and type.
 */
#include "core/ECSDefinition.h"

namespace Tamsel {

void ECSDefinition::Unregistered(const char* kind, const char* typeName) {
    throw std::out_of_range(std::string("not a registered ") + kind + " type: " + typeName);
}

} // namespace Tamsel
