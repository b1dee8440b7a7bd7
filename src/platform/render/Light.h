#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/Transform.h"

#include <glm/glm.hpp>

namespace platform {

// A directional light shining along its transform's forward, with the scene's ambient term.
class Light : public SceneBehaviour {
public:
    glm::vec4 color{1.0f, 0.957f, 0.839f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambientColor{0.4f, 0.42f, 0.46f, 1.0f};

    glm::vec3 Direction() const { return transform->Forward(); }

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("ambientColor", ambientColor);
    }
};

} // namespace platform
