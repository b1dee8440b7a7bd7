#pragma once

// The designer-edited animation state machine: parameters, and per layer its states and the
// trigger transitions between them. The Animator behaviour plays it.

#include "platform/animation/AnimationClip.h"
#include "platform/assets/ContentError.h"
#include "platform/assets/DataAsset.h"
#include "platform/assets/JsonFields.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

enum class AnimatorParameterKind { Float = 0, Trigger = 1 };

// Content writes the kind as "float" or "trigger".
template <>
struct ValueIO<AnimatorParameterKind> {
    static void Read(AnimatorParameterKind& kind, const nlohmann::json& j, ReadContext& ctx) {
        if (j == "float")
            kind = AnimatorParameterKind::Float;
        else if (j == "trigger")
            kind = AnimatorParameterKind::Trigger;
        else
            ctx.Fail("expected \"float\" or \"trigger\", found " + j.dump());
    }
    static nlohmann::ordered_json Write(const AnimatorParameterKind& kind) {
        return kind == AnimatorParameterKind::Trigger ? "trigger" : "float";
    }
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Float;
    float defaultFloat = 0.0f; // start value of a float parameter

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("kind", kind);
        v("default", defaultFloat);
    }
};

// Calls `functionName` on the receivers of the animator's object when the state's clock
// reaches `time` (normalised: 0 = start, 1 = end of one loop).
struct AnimatorEvent {
    float time = 0.0f;
    std::string functionName;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("functionName", functionName);
    }
};

struct AnimatorState {
    std::string name;
    float length = 1.0f; // seconds of one loop at speed 1; must be > 0
    bool loop = false;
    float speed = 1.0f;         // multiplier of this state
    std::string speedParameter; // float parameter that multiplies the speed; empty = none
    std::vector<AnimatorEvent> events;
    std::string next;          // non-looping only: the state entered when this one ends; empty = hold
    float nextDuration = 0.0f; // seconds of the cross-fade into `next`
    // Posed onto the animator's object while the state plays; none = no pose.
    AnimationClip* motion = nullptr;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("length", length);
        v("loop", loop);
        v("speed", speed);
        v("speedParameter", speedParameter);
        v("events", events);
        v("next", next);
        v("nextDuration", nextDuration);
        v("motion", motion);
    }
};

// Taken when `trigger` is set while `from` plays ("" = from any state, itself included).
struct AnimatorTransition {
    std::string from;
    std::string trigger;
    std::string to;
    float duration = 0.0f; // seconds of the cross-fade; 0 = cut

    template <class V>
    void Fields(V& v) {
        v("from", from);
        v("trigger", trigger);
        v("to", to);
        v("duration", duration);
    }
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState; // empty = the first state
    std::vector<AnimatorTransition> transitions;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("states", states);
        v("defaultState", defaultState);
        v("transitions", transitions);
    }
};

class AnimatorController : public DataAsset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    template <class V>
    void Fields(V& v) {
        v("parameters", parameters);
        v("layers", layers);
    }

    // The states' clips, layer by layer in state order, each once.
    std::vector<AnimationClip*> AnimationClips() const {
        std::vector<AnimationClip*> clips;
        for (const AnimatorLayer& layer : layers)
            for (const AnimatorState& state : layer.states)
                if (state.motion && std::find(clips.begin(), clips.end(), state.motion) == clips.end())
                    clips.push_back(state.motion);
        return clips;
    }

    // The controller with every name resolved to an index. Built by each Animator when it first
    // uses the controller, so edits made before that are seen and later ones are not.
    struct Runtime {
        struct Event {
            double time = 0.0;
            std::string functionName;
        };
        struct State {
            int hash = 0;
            double length = 1.0;
            bool loop = false;
            double speed = 1.0;
            int speedParameter = -1;
            int next = -1;
            double nextDuration = 0.0;
            std::vector<Event> events; // sorted by time
        };
        struct Transition {
            int from = -1; // -1 = any state
            int trigger = -1;
            int to = -1;
            double duration = 0.0;
        };
        struct Layer {
            std::vector<State> states;
            std::unordered_map<int, int> stateByHash;
            int defaultState = -1;
            std::vector<Transition> transitions;
        };
        struct Parameter {
            int hash = 0;
            AnimatorParameterKind kind = AnimatorParameterKind::Float;
            float defaultFloat = 0.0f;
        };
        std::vector<Parameter> parameters;
        std::unordered_map<int, int> parameterByHash;
        std::vector<Layer> layers;
    };

    // Resolves every name. Each fault (unknown state or parameter, a length not above 0, an
    // event outside [0, 1], names whose hashes collide, ...) is added to `problems`, naming the
    // controller's file, the JSON path and what was expected.
    Runtime Build(std::vector<ContentError>& problems) const;
    std::vector<ContentError> Validate() const {
        std::vector<ContentError> problems;
        Build(problems);
        return problems;
    }
};

} // namespace platform
