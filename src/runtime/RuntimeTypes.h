#pragma once

namespace Tamsel {

// Registers the runtime's behaviours (the updater, levels, areas, stages) and data assets
// (ResourcesData, FishData) under their class names.
void RegisterRuntimeTypes();

} // namespace Tamsel
