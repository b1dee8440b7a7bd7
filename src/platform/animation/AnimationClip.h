#pragma once

#include "platform/assets/DataAsset.h"
#include "platform/math/AnimationCurve.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SceneObject;

// One keyframed property of one transform under the clip's root: `path` names the transform by
// child names joined with '/' (empty: the root itself); `propertyName` is one of localPosition.x,
// .y, .z, localRotation.x, .y, .z, .w or localScale.x, .y, .z.
struct AnimationCurveBinding {
    std::string path;
    std::string propertyName;
    AnimationCurve curve;

    template <class V>
    void Fields(V& v) {
        v("path", path);
        v("propertyName", propertyName);
        v("curve", curve);
    }
};

// A skeletal animation: curves over bone transforms, sampled onto a scene object's hierarchy.
class AnimationClip : public DataAsset {
public:
    float length = 1.0f; // seconds
    float frameRate = 60.0f;
    bool loop = false;
    std::vector<AnimationCurveBinding> curves;

    template <class V>
    void Fields(V& v) {
        v("length", length);
        v("frameRate", frameRate);
        v("loop", loop);
        v("curves", curves);
    }

    static bool IsKnownProperty(std::string_view propertyName);
    // Adds or replaces the curve of a property. Throws std::invalid_argument for a property
    // name that is not one of the above.
    void SetCurve(std::string path, std::string propertyName, AnimationCurve curve);

    // Poses the transforms under `root` as the curves say at `time` (seconds). Properties without
    // a curve keep their values; a rotation with curves for only some of its parts takes the other
    // parts from the current rotation and is normalised. Paths that lead nowhere and unknown
    // properties are skipped, as a clip made for a fuller rig plays on a simpler one.
    void SampleAnimation(SceneObject* root, float time) const;
};

} // namespace platform
