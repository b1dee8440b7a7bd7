#pragma once

#include <glm/glm.hpp>

// One vertex of one baked frame, as the bake kernel reads it: 9 packed floats.
struct VertInfo {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 tangent; // the mesh tangent's xyz; its w is dropped
};
static_assert(sizeof(VertInfo) == 36, "the kernel reads 36-byte entries");
