#pragma once

namespace Tamsel {

// Registers EntityComponent with the behaviours, for the content loader and the template copier.
// Call at start-up (explicitly: static libraries drop self-registering initialisers).
void RegisterCoreTypes();

} // namespace Tamsel
