#pragma once

namespace platform {

// Registers every behaviour and data asset type of the engine layer under its own name.
void RegisterEngineTypes();

} // namespace platform
