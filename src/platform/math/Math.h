#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

// Rotation convention (as in common game engines): +y up, +z forward, +x right, and a positive
// angle about an axis turns clockwise when looking along that positive axis. So Euler(0, 90, 0)
// turns forward (0,0,1) into right (1,0,0), Euler(90, 0, 0) turns forward into down (0,-1,0) and
// Euler(0, 0, 90) turns right into up (0,1,0). The quaternion algebra of that convention is exactly
// glm's (only the picture of the axes differs), so glm::angleAxis takes our angles unchanged: a
// sign flip would break the three cases above, which MathTest pins down.
// Euler angles are in degrees and applied z first, then x, then y: q = qy * qx * qz.
glm::quat Euler(glm::vec3 degrees);
inline glm::quat Euler(float x, float y, float z) {
    return Euler(glm::vec3(x, y, z));
}
// The inverse of Euler: degrees, each in [0, 360); x comes back in [0, 90] or [270, 360). At
// x = ±90 (gimbal lock) z is 0 and y carries the whole turn about the vertical.
glm::vec3 EulerAngles(glm::quat q);
// A turn of `degrees` about `axis` (need not be unit length; a zero axis gives the identity).
glm::quat AngleAxis(float degrees, glm::vec3 axis);
// The rotation whose forward (+z) points along `forward` and whose up is as close to `up` as it can
// be. A zero forward gives the identity; a forward parallel to `up` gives the shortest turn from +z.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

// NaN goes to 0 (a stray NaN factor must not poison a whole tween).
inline float Clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
// NaN goes to lo, like Clamp01.
inline float Clamp(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline glm::vec3 LerpUnclamped(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * t;
}
inline glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

// Spherical interpolation along the shortest arc.
glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t);
inline glm::quat Slerp(glm::quat a, glm::quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}
// Normalised linear interpolation along the shortest arc; t clamped to [0, 1].
glm::quat Nlerp(glm::quat a, glm::quat b, float t);
inline glm::quat Lerp(glm::quat a, glm::quat b, float t) {
    return Nlerp(a, b, t);
}

// Interpolates positions as vectors: the direction turns along the shortest arc and the length
// goes linearly; t clamped to [0, 1]. A zero vector has no direction, so then it is a plain lerp;
// opposite vectors turn about an axis perpendicular to a (about +y when a is horizontal).
glm::vec3 SlerpVector(glm::vec3 a, glm::vec3 b, float t);

inline float MoveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if ((d >= 0.0f ? d : -d) <= maxDelta) return target;
    return current + (d > 0.0f ? maxDelta : -maxDelta);
}
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta);

// Equal up to a relative 1e-6, with an absolute floor of eight float epsilons near zero.
inline bool Approximately(float a, float b) {
    float d = b - a, aa = a < 0.0f ? -a : a, ab = b < 0.0f ? -b : b;
    float scale = 1e-6f * (aa > ab ? aa : ab);
    float floor = 8.0f * std::numeric_limits<float>::epsilon();
    return (d < 0.0f ? -d : d) < (scale > floor ? scale : floor);
}

namespace detail {
template <class I, class F>
constexpr I SaturatingTruncate(F v) {
    if (v != v) return I(0); // NaN
    // 2^digits is the first value past max: a power of two, so exact in any float type.
    constexpr F upper = F(std::numeric_limits<I>::max() / 2 + 1) * F(2);
    constexpr F lower = F(std::numeric_limits<I>::min()); // 0 or -2^digits, exact too
    if (v >= upper) return std::numeric_limits<I>::max();
    if (v < lower) return std::numeric_limits<I>::min(); // truncation of (min-1, min) is min anyway
    return static_cast<I>(v);                            // now in range after truncation toward zero: defined
}
} // namespace detail

// The one float-to-integer truncation of every money formula: toward zero, saturating at the limits
// of I, NaN gives 0. A plain cast is undefined behaviour out of range, and money can overflow.
template <std::integral I>
requires(!std::same_as<I, bool>) constexpr I SaturatingTruncate(float v) {
    return detail::SaturatingTruncate<I>(v);
}
template <std::integral I>
requires(!std::same_as<I, bool>) constexpr I SaturatingTruncate(double v) {
    return detail::SaturatingTruncate<I>(v);
}
constexpr std::int32_t TruncateToInt(float v) {
    return SaturatingTruncate<std::int32_t>(v);
}
constexpr std::int64_t TruncateToInt64(float v) {
    return SaturatingTruncate<std::int64_t>(v);
}

} // namespace platform
