#pragma once

namespace Tamsel {

// Registers every content type of the game (behaviours, components, data assets) under its class
// name, core types included. Call once at start-up before content is read; repeats do nothing.
void RegisterGameTypes();

} // namespace Tamsel
