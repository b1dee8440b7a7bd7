#pragma once

#include <glm/glm.hpp>
#include <vector>

// One cross-section ring of a spline mesh; the three arrays have the same length.
struct SplineLoopSet {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
};
