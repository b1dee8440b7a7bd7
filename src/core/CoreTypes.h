#pragma once

namespace Tamsel {

// Registers EntityComponent with the behaviours and every component type under its class name, for
// the content loader and the template copier. Call once at start-up (explicitly: static libraries
// drop self-registering initialisers). Repeated calls do nothing.
void RegisterCoreTypes();

} // namespace Tamsel
