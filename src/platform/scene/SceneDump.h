#pragma once

#include <nlohmann/json.hpp>

namespace platform {

class Scene;

// The state of a scene as JSON: every object (name, active flag, layer, world pose) with the
// reflected fields of its behaviours, in scene order. Two runs that end alike dump alike.
nlohmann::ordered_json DumpScene(const Scene& scene);

} // namespace platform
