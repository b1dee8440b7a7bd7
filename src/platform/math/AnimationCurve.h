#pragma once

#include <initializer_list>
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  // slope arriving at the key
    float outTangent = 0.0f; // slope leaving the key; infinite means a step

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

// A keyframed curve: cubic Hermite between neighbouring keys, the end values held outside them.
// Evaluate expects `keys` sorted by time. The constructors and AddKey keep them sorted; whoever
// fills `keys` directly (the content loader) hands over sorted keys or calls Sort().
class AnimationCurve {
public:
    std::vector<Keyframe> keys;

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    // No keys give 0, one key its value. Between keys k0 and k1 (dt = t1 - t0, s = (t - t0) / dt):
    // h00(s) v0 + h10(s) dt m0 + h01(s) v1 + h11(s) dt m1 with m0 = k0.outTangent,
    // m1 = k1.inTangent; an infinite m0 or m1 holds v0 until k1.
    float Evaluate(float t) const;

    // Inserts in time order (after keys of the same time); returns the new key's index.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
    // Stable, so keys at one time keep their order (a jump).
    void Sort();
    int length() const { return int(keys.size()); }

    // A straight line from (t0, v0) to (t1, v1); one key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends, smooth in between; one key when t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1 (and beyond, as ends are held).
    static AnimationCurve Constant(float t0, float t1, float v);

    template <class V>
    void Fields(V& v) {
        v("keys", keys);
    }
};

} // namespace platform
