/*
 * Plays clips by name through a list of states, one per clip. Every access goes through States(),
 * which rebuilds the list when its size differs from `clips`; that resets times and flags and
 * invalidates earlier AnimationState pointers. Play only marks a state, and Sample poses the
 * object.
 */
#include "platform/animation/LegacyAnimation.h"

namespace platform {

std::vector<AnimationState>& LegacyAnimation::States() {
    if (states.size() != clips.size()) {
        states.clear();
        for (AnimationClip* clip : clips) {
            AnimationState& s = states.emplace_back();
            s.clip = clip;
            s.name = clip ? clip->name : std::string();
        }
    }
    return states;
}

AnimationState* LegacyAnimation::operator[](std::string_view stateName) {
    // The first state wins when clips share a name; a null clip's state answers to the empty name.
    for (AnimationState& s : States())
        if (s.name == stateName) return &s;
    return nullptr;
}

bool LegacyAnimation::Play(std::string_view stateName) {
    AnimationState* target = (*this)[stateName];
    if (!target) return false;
    for (AnimationState& s : States())
        s.enabled = false;
    target->enabled = true;
    target->time = 0.0f;
    return true;
}

bool LegacyAnimation::IsPlaying(std::string_view stateName) {
    const AnimationState* s = (*this)[stateName];
    return s && s->enabled;
}

void LegacyAnimation::Sample() {
    for (const AnimationState& s : States())
        if (s.enabled && s.clip) s.clip->SampleAnimation(gameObject, s.time);
}

} // namespace platform
