#pragma once

#include "platform/animation/AnimatorController.h"
#include "platform/scene/SceneBehaviour.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AnimatorStateInfo {
    int shortNameHash = 0;       // 0 when the layer plays nothing
    float normalizedTime = 0.0f; // loops count up: 1.3 is the second loop at 30 %
    float length = 0.0f;         // seconds of one loop at speed 1
    bool loop = false;

    bool IsName(std::string_view name) const;
};

// Plays an AnimatorController on a scene object and sends its events to the object's
// AnimationEventReceivers.
//
// Clock: each layer's state has a normalised clock that advances by
//     dt * speed * state speed * (speed parameter, if the state names one) / state length
// per Advance; negative products count as 0 (playback never runs backwards). A looping state's
// clock keeps counting up across loops; a non-looping one stops at 1, then enters its `next`
// state if it names one, carrying the time left over so chains keep their pace at any frame rate.
//
// Events: an event at normalised time e fires once for every clock value k + e (k = 0, 1, ...;
// only k = 0 for a non-looping state) in the interval a frame advances over, (previous, new],
// in time order. The interval also includes its start on the first advance after the state was
// entered, so an event at the start time (0 after a restart) fires once when the state starts;
// in a loop an event at 0 fires again at each loop start (clock 1, 2, ...), together with an event
// at 1 of the loop before. The count depends only on how far the clock got, not on how it was
// split into frames. During a cross-fade only the target state's events fire. A frame that crosses
// more than 1024 loops of a state (a stall over a very short loop) fires the events of its last
// 1024 loops only.
//
// A handler may play or cross-fade this animator: events of the state it left that were still
// due this frame are dropped, and the new state starts moving at the next Advance.
//
// Unknown state or parameter hashes are ignored. A controller with faults (see
// AnimatorController::Build) is reported once in the log and plays nothing; Error() tells why.
class Animator : public SceneBehaviour {
public:
    static constexpr float NoTime = -std::numeric_limits<float>::infinity();

    AnimatorController* controller = nullptr;
    float speed = 1.0f; // overall multiplier

    ~Animator() override;

    template <class V>
    void Fields(V& v) {
        v("controller", controller);
        v("speed", speed);
    }

    // 32-bit FNV-1a of the name's bytes as an int: the same value for a name everywhere.
    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // layer -1: the first layer that has the state. Without a normalised time a state that is
    // already playing keeps its clock (a fade into it is completed at once); any other state
    // starts from 0. With a time, the state (re)starts there; a non-looping state clamps it to
    // [0, 1], a looping one to 0 or more. Ends any cross-fade on the layer.
    void Play(int stateHash, int layer = -1, float normalizedTime = NoTime);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = NoTime) {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    // Fades from the current state into another over normalizedDuration × the current state's
    // length (in seconds, with CrossFadeInFixedTime). The target becomes the current state at once
    // and starts from normalizedTime (0 when none is given). Fading into the state that is
    // already current without a time changes nothing.
    void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedTime = NoTime);
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTime = NoTime) {
        CrossFade(StringToHash(stateName), normalizedDuration, layer, normalizedTime);
    }
    void CrossFadeInFixedTime(int stateHash, float seconds, int layer = -1, float normalizedTime = NoTime);

    // A trigger stays set until a transition takes it. Each Advance first looks, layer by layer,
    // for the first transition (in list order) from the current state or from any state whose
    // trigger is set; every layer sees the triggers set before the Advance, and those taken are
    // cleared after all layers looked.
    void SetTrigger(int hash);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool IsTriggerSet(int hash) const;
    void SetFloat(int hash, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int hash) const; // 0 for an unknown parameter
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

    // The state the layer plays (during a cross-fade: the target). Empty info for a bad layer.
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateHash) const;
    int LayerCount() const;

    // Moves every layer on by dt seconds, fires the events crossed, then poses the object from the
    // clips of the states playing (a speed of 0 holds the pose where Play put the clock). The
    // engine calls it in the animation phase for enabled animators on active objects.
    void Advance(float dt);

    // Reads the controller again (after edits made in code) and starts over from its defaults.
    void Rebind();

    // Empty while the controller is sound.
    const std::string& Error() const;

private:
    struct LayerPlay {
        int state = -1;
        double time = 0.0;
        bool fresh = false; // entered since the last advance: the interval includes its start
        int from = -1;      // cross-fade source, -1 = none
        double fromTime = 0.0;
        double fadeElapsed = 0.0;
        double fadeDuration = 0.0;
        unsigned serial = 0; // changes whenever the state is entered
    };
    struct Bound {
        const AnimatorController* controller = nullptr;
        AnimatorController::Runtime rt;
        std::string error;
        std::vector<float> floats;
        std::vector<char> triggers;
        std::vector<LayerPlay> layers;
    };
    mutable Bound bound;
    mutable unsigned bindSerial = 0; // changes whenever `bound` is rebuilt

    Bound& Bind() const;
    bool Ready() const { return Bind().error.empty() && bound.controller; }
    int ResolveLayer(int stateHash, int layer, int& stateIndex) const;
    void Enter(int layer, int state, double startTime, double fadeSeconds);
    double Rate(int layer, int state) const;
    // Both false when a handler destroyed this animator: then nothing of it may be touched.
    bool AdvanceLayer(int layer, double seconds);
    bool Dispatch(const std::string& functionName);
    // Poses the object from each layer's current state's clip, if it has one.
    void ApplyPose();
};

} // namespace platform
