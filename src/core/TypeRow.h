#pragma once

#include "core/IComponent.h"
#include "platform/scene/TypeRegistry.h"

#include <tuple>

namespace Tamsel {

// One row of a type table: a component or group type and the name content files use for it. Each
// game folder keeps a table of its own types; the shell strings them together, and both the type
// numbering and the name registry walk that one list.
template <class T>
struct TypeRow {
    using Type = T;
    const char* name;
};

// Registers every component of the table under its name, for the loader and the template copier.
template <class... C>
void RegisterComponentNames(const std::tuple<TypeRow<C>...>& rows) {
    std::apply([](const auto&... row) { (platform::TypeRegistry<IComponent>::Register<C>(row.name), ...); },
               rows);
}

} // namespace Tamsel
