#pragma once

namespace Tamsel {

// Registers the framework's behaviours (the updater) under their class names.
void RegisterRuntimeTypes();

} // namespace Tamsel
