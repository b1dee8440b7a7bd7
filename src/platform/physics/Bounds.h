#pragma once

#include <cmath>
#include <glm/glm.hpp>

namespace platform {

// An axis-aligned box: centre and half-size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds() = default;
    // Like common engines, the constructor takes the full size.
    Bounds(glm::vec3 boundsCenter, glm::vec3 size) : center(boundsCenter), extents(glm::abs(size) * 0.5f) {}

    glm::vec3 Size() const { return extents * 2.0f; }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    void SetSize(glm::vec3 size) { extents = glm::abs(size) * 0.5f; }
    void SetMinMax(glm::vec3 min, glm::vec3 max) {
        center = (min + max) * 0.5f;
        extents = glm::abs(max - min) * 0.5f;
    }

    // The faces count as inside.
    bool Contains(glm::vec3 point) const {
        return glm::all(glm::lessThanEqual(glm::abs(point - center), extents));
    }
    bool Intersects(const Bounds& other) const {
        return glm::all(glm::lessThanEqual(glm::abs(other.center - center), extents + other.extents));
    }
    void Encapsulate(glm::vec3 point) { SetMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    void Encapsulate(const Bounds& other) {
        SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
    // Grows the size by `amount` along every axis.
    void Expand(float amount) { extents += glm::vec3(amount * 0.5f); }

    bool operator==(const Bounds&) const = default;
};

// The axis-aligned box around `local` after an affine transform (rotation, scale, shear).
inline Bounds TransformBounds(const glm::mat4& m, const Bounds& local) {
    Bounds out;
    out.center = glm::vec3(m * glm::vec4(local.center, 1.0f));
    const glm::mat3 a(m);
    for (int row = 0; row < 3; ++row)
        out.extents[row] = std::abs(a[0][row]) * local.extents.x + std::abs(a[1][row]) * local.extents.y +
                           std::abs(a[2][row]) * local.extents.z;
    return out;
}

} // namespace platform
