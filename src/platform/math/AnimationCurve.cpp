#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {
    Sort();
}

void AnimationCurve::Sort() {
    // NaN times go last (a plain < is no ordering with NaN), where Evaluate ignores them.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) {
        return !std::isnan(a.time) && (std::isnan(b.time) || a.time < b.time);
    });
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    auto index = at - keys.begin(); // before the insert, which may reallocate
    keys.insert(at, key);
    return int(index);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    // Keys with a NaN time at the back (where Sort puts them) take no part.
    auto end = keys.end();
    while (end != keys.begin() && std::isnan((end - 1)->time))
        --end;
    if (end == keys.begin()) return keys.front().value;
    const Keyframe& first = keys.front();
    const Keyframe& last = *(end - 1);
    if (!(t > first.time)) return first.value; // also NaN
    if (t >= last.time) return last.value;

    // The first key after t; the one before it is the interval's left key. As t lies strictly
    // between the first and the last key, that stays inside the keys even when they are unsorted.
    auto right =
        std::upper_bound(keys.begin(), end, t, [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    float m0 = k0.outTangent, m1 = k1.inTangent;
    if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;

    float dt = k1.time - k0.time;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return k0.value; // NaN or unsorted keys in the middle
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, 0.0f, slope}, Keyframe{t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return Linear(t0, v, t1, v);
}

} // namespace platform
