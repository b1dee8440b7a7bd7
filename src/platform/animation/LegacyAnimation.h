#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/scene/SceneBehaviour.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One clip of a LegacyAnimation, with its own clock.
struct AnimationState {
    std::string name;
    AnimationClip* clip = nullptr;
    float time = 0.0f; // seconds into the clip
    float speed = 1.0f;
    bool enabled = false; // playing

    float length() const { return clip ? clip->length : 0.0f; }
};

// The older clip player: one state per clip, by the clip's name, in the order of `clips`. It is
// driven by hand (play a state, set its time, Sample), as tools do; nothing advances it per frame.
class LegacyAnimation : public SceneBehaviour {
public:
    std::vector<AnimationClip*> clips;

    template <class V>
    void Fields(V& v) {
        v("clips", clips);
    }

    // The states, made from `clips` on first use (and again after `clips` changed in length).
    std::vector<AnimationState>& States();
    int GetClipCount() { return static_cast<int>(States().size()); }
    // None for an unknown name.
    AnimationState* operator[](std::string_view stateName);

    // Stops every other state and plays this one from its start. False for an unknown name.
    bool Play(std::string_view stateName);
    bool IsPlaying(std::string_view stateName);
    // Poses the object's hierarchy now from every playing state at its time.
    void Sample();

private:
    std::vector<AnimationState> states;
};

} // namespace platform
