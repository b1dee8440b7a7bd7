#include "platform/math/Math.h"

#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace platform {

namespace {

// Degrees into [0, 360); fmod can leave -0 or a tiny negative that rounds up to 360.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f || d == 0.0f) d = 0.0f;
    return d;
}

} // namespace

glm::quat Euler(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
    return qy * qx * qz;
}

glm::vec3 EulerAngles(glm::quat q) {
    // R = Ry * Rx * Rz has R(1,2) = -sin x, R(1,0) = cos x sin z, R(1,1) = cos x cos z,
    // R(0,0) = cos y cos z + sin y sin x sin z, R(2,0) = -sin y cos z + cos y sin x sin z.
    // glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&m](int row, int col) { return m[col][row]; };
    float cx = std::hypot(R(1, 0), R(1, 1));
    float x = std::atan2(-R(1, 2), cx);
    // Near x = ±90 (gimbal lock) only y ∓ z is defined and R(1, 0), R(1, 1) are rounding noise,
    // so z takes 0 there. When x is steep, y is solved from rows 0 and 2 given x and z, which
    // rebuilds the rotation whichever z was taken (there cos² z + sin² x sin² z > 1/2); otherwise
    // R(0,2) / R(2,2) = tan y is the better conditioned.
    float z = cx > 1e-5f ? std::atan2(R(1, 0), R(1, 1)) : 0.0f;
    float y;
    if (cx < 0.7f) {
        float a = std::cos(z), b = -R(1, 2) * std::sin(z); // cos z, sin x * sin z
        y = std::atan2(b * R(0, 0) - a * R(2, 0), a * R(0, 0) + b * R(2, 0));
    } else {
        y = std::atan2(R(0, 2), R(2, 2));
    }
    return glm::vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

glm::quat AngleAxis(float degrees, glm::vec3 axis) {
    float len = glm::length(axis);
    if (!(len > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    float flen = glm::length(forward);
    if (!(flen > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 f = forward / flen;
    glm::vec3 r = glm::cross(up, f);
    float rlen = glm::length(r);
    if (!(rlen > 1e-6f)) return glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), f);
    r /= rlen;
    glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f))); // columns: where x, y, z go
}

glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    glm::quat q = glm::slerp(a, b, t); // glm already takes the shortest arc
    float len = glm::length(q);
    return len > 0.0f ? q / len : a;
}

glm::quat Nlerp(glm::quat a, glm::quat b, float t) {
    t = Clamp01(t);
    if (glm::dot(a, b) < 0.0f) b = -b;
    glm::quat q = a * (1.0f - t) + b * t;
    float len = glm::length(q);
    return len > 0.0f ? q / len : a;
}

glm::vec3 SlerpVector(glm::vec3 a, glm::vec3 b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (!(la > 1e-12f) || !(lb > 1e-12f)) return a + (b - a) * t;
    glm::vec3 da = a / la, db = b / lb;
    glm::vec3 c = glm::cross(da, db);
    float s = glm::length(c), cosAngle = glm::dot(da, db);
    float len = la + (lb - la) * t;
    glm::vec3 axis;
    if (s > 1e-6f) {
        axis = c / s;
    } else if (cosAngle > 0.0f) {
        return da * len; // same direction
    } else {
        // Opposite: any perpendicular axis is a shortest arc; prefer turning about +y.
        glm::vec3 up(0.0f, 1.0f, 0.0f), right(1.0f, 0.0f, 0.0f);
        axis = up - da * glm::dot(da, up);
        if (glm::length(axis) < 1e-3f) axis = right - da * glm::dot(da, right);
        axis = glm::normalize(axis);
    }
    float angle = std::atan2(s, cosAngle); // precise at both ends, unlike acos
    return (glm::angleAxis(angle * t, axis) * da) * len;
}

glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
    glm::vec3 d = target - current;
    float dist = glm::length(d);
    if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
    return current + d / dist * maxDistanceDelta;
}

} // namespace platform
