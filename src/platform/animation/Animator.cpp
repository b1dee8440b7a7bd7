/*
 * Runs the layers of an animator controller as state machines and poses a scene object from them.
 * Bind builds the runtime data and play state on first use, and the playback calls and queries
 * reach it through Ready. Advance takes triggered transitions, moves each layer's clock while
 * sending the events it crosses, then samples the clips and finally adds the waves. Event handlers
 * may play another state, swap the controller or destroy the animator in the middle of this, so
 * each dispatch is followed by checks of the dispatch frame, `bindSerial` and the layer's
 * `serial`.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimationEventReceiver.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace platform {

namespace {

// A chain of short non-looping states under a long frame stops here; the rest of the frame is dropped.
constexpr int kMaxHopsPerAdvance = 64;
// A stalled frame over a short loop fires the events of its last loops only, so no frame can spin.
constexpr int kMaxLoopsPerAdvance = 1024;

// The animators offering an event right now, innermost first. A handler may destroy the animator
// (by replacing the scene at once); its destructor marks its entries so nothing touches it again.
struct DispatchFrame;
// Head of a list threaded through the call stack; nested dispatches push and pop in strict order.
DispatchFrame* dispatching = nullptr;
struct DispatchFrame {
    const Animator* animator;
    // Member initialisers run before the constructor body, so this picks up the enclosing frame
    // before `dispatching` is pointed at this one.
    DispatchFrame* outer = dispatching;
    bool destroyed = false;

    explicit DispatchFrame(const Animator* a) : animator(a) { dispatching = this; }
    ~DispatchFrame() { dispatching = outer; } // also when a handler throws
    DispatchFrame(const DispatchFrame&) = delete;
    DispatchFrame& operator=(const DispatchFrame&) = delete;
};

// NoTime is minus infinity, so a finiteness test tells whether a time was given. NaN and plus
// infinity count as not given too.
bool HasTime(float normalizedTime) {
    return std::isfinite(normalizedTime);
}

} // namespace

Animator::~Animator() {
    // Goes through the whole list, as one animator can have several entries when a handler
    // advances it again.
    for (DispatchFrame* f = dispatching; f; f = f->outer)
        if (f->animator == this) f->destroyed = true;
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // The test for 0 keeps the info of an idle layer from matching a name that happens to hash to
    // 0.
    return shortNameHash != 0 && shortNameHash == Animator::StringToHash(name);
}

// Compares controller pointers only, so edits to the bound controller go unnoticed until Rebind. A
// rebuild discards clocks, triggers and float values and invalidates references into `bound`.
Animator::Bound& Animator::Bind() const {
    if (bound.controller == controller) return bound;
    bound = Bound{};
    ++bindSerial;
    // Stored before the build, so a faulty controller is remembered as well and not built and
    // checked again on each call.
    bound.controller = controller;
    if (!controller) return bound;

    std::vector<ContentError> problems;
    bound.rt = controller->Build(problems);
    if (!problems.empty()) {
        bound.error = problems.front().what();
        if (problems.size() > 1) bound.error += " (and " + std::to_string(problems.size() - 1) + " more)";
        // Many objects share one controller: say it once.
        static std::set<std::string> reported;
        if (reported.insert(bound.error).second) Log::Error("Animator: " + bound.error);
        return bound;
    }
    // `floats` and `triggers` both get a slot for each parameter of either kind, so one parameter
    // index fits both arrays.
    for (auto& p : bound.rt.parameters)
        bound.floats.push_back(p.defaultFloat);
    bound.triggers.assign(bound.rt.parameters.size(), 0);
    for (auto& layer : bound.rt.layers) {
        LayerPlay& play = bound.layers.emplace_back();
        play.state = layer.defaultState;
        play.fresh = true;
    }
    return bound;
}

// Forgetting the bound pointer makes the next Bind build afresh. The new serial tells an Advance
// that is under way, when a handler calls this, to stop using its old references.
void Animator::Rebind() {
    bound = Bound{};
    ++bindSerial;
}

const std::string& Animator::Error() const {
    return Bind().error;
}

int Animator::LayerCount() const {
    return Ready() ? int(bound.layers.size()) : 0;
}

// Reads `bound` without binding, so callers must have passed Ready first. Returns the layer found,
// or -1 with `stateIndex` left alone.
int Animator::ResolveLayer(int stateHash, int layer, int& stateIndex) const {
    const auto& layers = bound.rt.layers;
    auto lookup = [&](int l) {
        auto it = layers[size_t(l)].stateByHash.find(stateHash);
        if (it == layers[size_t(l)].stateByHash.end()) return false;
        stateIndex = it->second;
        return true;
    };
    if (layer == -1) {
        for (int l = 0; l < int(layers.size()); ++l)
            if (lookup(l)) return l;
        return -1;
    }
    return layer >= 0 && layer < int(layers.size()) && lookup(layer) ? layer : -1;
}

bool Animator::HasState(int layer, int stateHash) const {
    int s = -1;
    // Without the check for a negative layer, -1 with an unknown state would compare equal to
    // ResolveLayer's -1 and report the state as present.
    return Ready() && layer >= 0 && ResolveLayer(stateHash, layer, s) == layer;
}

// Makes `state` current at once and keeps the previous one only as a fade source. Both indices
// must be valid. `startTime` is in normalised units: 2.5 stays 2.5 for a looping state and becomes
// 1 for a non-looping one.
void Animator::Enter(int layer, int state, double startTime, double fadeSeconds) {
    LayerPlay& play = bound.layers[size_t(layer)];
    const auto& st = bound.rt.layers[size_t(layer)].states[size_t(state)];
    double t = std::max(0.0, startTime);
    if (!st.loop) t = std::min(t, 1.0);
    if (fadeSeconds > 0.0 && play.state >= 0) {
        // A fade begun during another fade starts from the current target; the older source is
        // dropped, since a layer holds one source only.
        play.from = play.state;
        play.fromTime = play.time;
        play.fadeElapsed = 0.0;
        play.fadeDuration = fadeSeconds;
    } else {
        play.from = -1;
        play.fadeElapsed = play.fadeDuration = 0.0;
    }
    play.state = state;
    play.time = t;
    play.fresh = true;
    // Entering the same state again also changes the serial, which is how AdvanceLayer notices a
    // restart made by a handler.
    ++play.serial;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    if (!Ready()) return;
    int s = -1;
    const int l = ResolveLayer(stateHash, layer, s);
    if (l < 0) return;
    LayerPlay& play = bound.layers[size_t(l)];
    if (!HasTime(normalizedTime) && play.state == s) {
        play.from = -1;
        play.fadeElapsed = play.fadeDuration = 0.0;
        return;
    }
    Enter(l, s, HasTime(normalizedTime) ? normalizedTime : 0.0, 0.0);
}

void Animator::CrossFadeInFixedTime(int stateHash, float seconds, int layer, float normalizedTime) {
    if (!Ready()) return;
    int s = -1;
    const int l = ResolveLayer(stateHash, layer, s);
    if (l < 0) return;
    if (!HasTime(normalizedTime) && bound.layers[size_t(l)].state == s) return;
    // A fade time that is not finite becomes 0, which Enter treats as a hard cut.
    Enter(l, s, HasTime(normalizedTime) ? normalizedTime : 0.0, std::isfinite(seconds) ? seconds : 0.0);
}

void Animator::CrossFade(int stateHash, float normalizedDuration, int layer, float normalizedTime) {
    if (!Ready()) return;
    int s = -1;
    const int l = ResolveLayer(stateHash, layer, s);
    if (l < 0) return;
    const int current = bound.layers[size_t(l)].state;
    const double length = current >= 0 ? bound.rt.layers[size_t(l)].states[size_t(current)].length : 0.0;
    // A duration of 0.25 from a state 2 seconds long gives a fade of 0.5 seconds. The resolved
    // layer is passed on, so a search with -1 is not repeated.
    CrossFadeInFixedTime(stateHash, float(normalizedDuration * length), l, normalizedTime);
}

void Animator::SetTrigger(int hash) {
    if (!Ready()) return;
    auto it = bound.rt.parameterByHash.find(hash);
    if (it != bound.rt.parameterByHash.end() &&
        bound.rt.parameters[size_t(it->second)].kind == AnimatorParameterKind::Trigger) {
        bound.triggers[size_t(it->second)] = 1;
        // Lets Advance skip the search for transitions in frames where no trigger is waiting.
        bound.anyTrigger = true;
    }
}

void Animator::ResetTrigger(int hash) {
    if (!Ready()) return;
    auto it = bound.rt.parameterByHash.find(hash);
    // `anyTrigger` may stay set here; that costs one search without a match, after which
    // TakeTransitions works it out again.
    if (it != bound.rt.parameterByHash.end()) bound.triggers[size_t(it->second)] = 0;
}

bool Animator::IsTriggerSet(int hash) const {
    if (!Ready()) return false;
    auto it = bound.rt.parameterByHash.find(hash);
    return it != bound.rt.parameterByHash.end() && bound.triggers[size_t(it->second)];
}

void Animator::SetFloat(int hash, float value) {
    if (!Ready()) return;
    auto it = bound.rt.parameterByHash.find(hash);
    if (it != bound.rt.parameterByHash.end() &&
        bound.rt.parameters[size_t(it->second)].kind == AnimatorParameterKind::Float)
        bound.floats[size_t(it->second)] = value;
}

float Animator::GetFloat(int hash) const {
    if (!Ready()) return 0.0f;
    auto it = bound.rt.parameterByHash.find(hash);
    return it == bound.rt.parameterByHash.end() ? 0.0f : bound.floats[size_t(it->second)];
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (!Ready() || layer < 0 || layer >= int(bound.layers.size())) return {};
    const LayerPlay& play = bound.layers[size_t(layer)];
    if (play.state < 0) return {};
    const auto& st = bound.rt.layers[size_t(layer)].states[size_t(play.state)];
    return {st.hash, float(play.time), float(st.length), st.loop};
}

bool Animator::IsInTransition(int layer) const {
    return Ready() && layer >= 0 && layer < int(bound.layers.size()) && bound.layers[size_t(layer)].from >= 0;
}

// Normalised units per second. Speed 1.5, length 0.5 and a speed parameter of 2 give 1.5 / 0.5 * 2
// = 6 loops a second. The animator's own `speed` is not in here, as Advance has already scaled the
// seconds by it.
double Animator::Rate(int layer, int state) const {
    const auto& st = bound.rt.layers[size_t(layer)].states[size_t(state)];
    double rate = st.speed / st.length;
    if (st.speedParameter >= 0) rate *= bound.floats[size_t(st.speedParameter)];
    // Also turns NaN into 0; an infinite rate would make the clock NaN at dt = 0.
    return rate > 0.0 && std::isfinite(rate) ? rate : 0.0;
}

void Animator::Advance(float dt) {
    // Written as a negated comparison so that NaN is refused along with negative steps. A step of
    // 0 goes through: it still takes transitions, fires events at the start of a fresh state and
    // poses the object.
    if (!(dt >= 0.0f) || !std::isfinite(dt) || !Ready()) return;

    // Comes before the clocks move, so a state entered by a trigger plays for the whole of this
    // frame.
    if (bound.anyTrigger) TakeTransitions();

    const double seconds = speed > 0.0f && std::isfinite(speed) ? double(dt) * speed : 0.0;
    // Read after Ready has bound the controller, so a difference later on means that a handler
    // caused a rebuild.
    const unsigned bindAt = bindSerial;
    for (size_t l = 0; l < bound.layers.size(); ++l) {
        if (!AdvanceLayer(int(l), seconds)) return; // a handler destroyed this animator
        if (bindSerial != bindAt) return;           // a handler swapped the controller
    }
    ApplyPose();
    // Runs after the clips, so a transform named by a wave ends up with the result of Pose even if
    // a clip has just written it.
    Pose();
}

void Animator::TakeTransitions() {
    std::vector<int> taken;
    for (size_t l = 0; l < bound.layers.size(); ++l) {
        LayerPlay& play = bound.layers[l];
        if (play.state < 0) continue;
        for (const auto& tr : bound.rt.layers[l].transitions) {
            if (!bound.triggers[size_t(tr.trigger)] || (tr.from >= 0 && tr.from != play.state)) continue;
            Enter(int(l), tr.to, 0.0, tr.duration);
            taken.push_back(tr.trigger);
            // One transition per layer and Advance: Enter has changed the current state, and going
            // on would match the rest of the list against the new one.
            break;
        }
    }
    for (int t : taken)
        bound.triggers[size_t(t)] = 0;
    // A trigger no transition took stays set for a later frame.
    bound.anyTrigger =
        std::find(bound.triggers.begin(), bound.triggers.end(), char(1)) != bound.triggers.end();
}

// Samples the current state's clip only, so a cross-fade does not blend clips. Layers are applied
// in order, and a later one overwrites properties that an earlier one also drives.
void Animator::ApplyPose() {
    const AnimatorController& c = *bound.controller;
    for (size_t l = 0; l < bound.layers.size() && l < c.layers.size(); ++l) {
        const int state = bound.layers[l].state;
        // Clips come from the controller itself and not from the runtime copy, so the indices are
        // checked against its present size in case it was edited after the build.
        if (state < 0 || size_t(state) >= c.layers[l].states.size()) continue;
        const AnimationClip* clip = c.layers[l].states[size_t(state)].motion;
        if (!clip) continue;
        // The clock counts loops up; the clip plays the fraction of the current one.
        double t = bound.layers[l].time;
        // The clip is stretched over the state's length: a looping clock of 2.25 on a clip of 2
        // seconds samples it at 0.5 seconds. A looping clock of exactly 1 gives the clip's start,
        // a non-looping one its end.
        t = bound.rt.layers[l].states[size_t(state)].loop ? t - std::floor(t) : std::clamp(t, 0.0, 1.0);
        clip->SampleAnimation(gameObject, static_cast<float>(t * clip->length));
    }
}

namespace {

// Searches depth first: a child is tested before its own subtree, and that subtree before the next
// sibling. The first match wins when names repeat, and the root is not tested.
Transform* FindBelow(Transform& root, const std::string& name) {
    for (Transform* c : root.children) {
        if (c->gameObject && c->gameObject->name == name) return c;
        if (Transform* t = FindBelow(*c, name)) return t;
    }
    return nullptr;
}

// Sums for one target over the waves of all playing states, each weighted by its state's share in
// a fade.
struct Offsets {
    glm::vec3 position{0.0f}, rotation{0.0f};
    glm::vec3 scale{0.0f}; // the weighted scales of the waves that scale
    float scaleWeight = 0.0f;
};

} // namespace

void Animator::Pose() {
    const auto& names = bound.rt.targets;
    if (names.empty() || !gameObject) return;
    if (!bound.targetsFound) {
        // Targets and their rest values are taken once per bind. Reading the rest values each
        // frame would pile new offsets onto those already applied. A name not found now is not
        // looked up again until the next bind.
        bound.targetsFound = true;
        bound.targets.assign(names.size(), {});
        for (size_t i = 0; i < names.size(); ++i) {
            Transform* t =
                names[i].empty() ? &gameObject->transform : FindBelow(gameObject->transform, names[i]);
            if (!t) continue;
            bound.targets[i] = {t, t->localPosition, t->localScale, t->localRotation};
        }
    }
    std::vector<Offsets> offsets(names.size());
    auto add = [&](int layer, int state, double time, float weight) {
        for (const auto& m : bound.rt.layers[size_t(layer)].states[size_t(state)].waves) {
            // Phase counts in whole waves, not radians: 2 cycles at time 0.5 with phase 0.25 give
            // sin(2 pi * 1.25) = 1.
            const float wave =
                float(std::sin(6.283185307179586 * (double(m.cycles) * time + double(m.phase))));
            Offsets& o = offsets[size_t(m.target)];
            o.position += weight * (m.position + m.positionWave * wave);
            o.rotation += weight * (m.rotation + m.rotationWave * wave);
            if (m.scales) {
                // With a rest scale of 2 and a wave scale of 0.5, a relative wave yields 2 * 1.5 =
                // 3 and an absolute one 1.5.
                const glm::vec3 base =
                    m.absoluteScale ? glm::vec3(1.0f) : bound.targets[size_t(m.target)].scale;
                o.scale += weight * base * (glm::vec3(1.0f) + m.scale + m.scaleWave * wave);
                o.scaleWeight += weight;
            }
        }
    };
    for (size_t l = 0; l < bound.layers.size(); ++l) {
        const LayerPlay& play = bound.layers[l];
        if (play.state < 0) continue;
        float w = 1.0f;
        if (play.from >= 0 && play.fadeDuration > 0.0) {
            // A quarter of the way through a fade the source weighs 0.75 and the target 0.25.
            w = float(std::clamp(play.fadeElapsed / play.fadeDuration, 0.0, 1.0));
            add(int(l), play.from, play.fromTime, 1.0f - w);
        }
        add(int(l), play.state, play.time, w);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const Bound::Target& t = bound.targets[i];
        if (!t.transform) continue;
        t.transform->localPosition = t.position + offsets[i].position;
        // Multiplied on the right, so the offset turns about the axes of the rest rotation.
        t.transform->localRotation = t.rotation * Euler(offsets[i].rotation);
        // The rest scale fills whatever weight the scaling waves leave. Fading at 0.3 into a wave
        // that scales to 2, from a state that does not scale, gives 0.3 * 2 + 0.7 * 1 = 1.3 for a
        // rest scale of 1. Several layers can push the weight above 1; the rest scale then drops
        // out.
        t.transform->localScale = offsets[i].scale + std::max(0.0f, 1.0f - offsets[i].scaleWeight) * t.scale;
    }
}

// Each round of the loop plays one state up to the end of the frame or of the state, fires the
// events in between and, if the state ended with a `next`, hands the remaining seconds to that
// one.
bool Animator::AdvanceLayer(int layer, double seconds) {
    const unsigned bindAt = bindSerial;
    const auto& rl = bound.rt.layers[size_t(layer)];
    LayerPlay* play = &bound.layers[size_t(layer)];

    // The fade source keeps moving at its own rate but fires no events. The fade runs in seconds
    // already scaled by the animator's speed, so a speed of 0 holds it as well.
    auto advanceFade = [&](double by) {
        if (play->from < 0) return;
        play->fromTime += by * Rate(layer, play->from);
        if (!rl.states[size_t(play->from)].loop) play->fromTime = std::min(play->fromTime, 1.0);
        play->fadeElapsed += by;
        if (play->fadeElapsed >= play->fadeDuration) play->from = -1;
    };
    advanceFade(seconds);

    for (int hop = 0; hop < kMaxHopsPerAdvance && play->state >= 0; ++hop) {
        const int state = play->state;
        const auto& st = rl.states[size_t(state)];
        const double rate = Rate(layer, state);
        const double a = play->time;
        double b = a + seconds * rate;
        double left = 0.0;
        const bool ended = !st.loop && b >= 1.0;
        if (ended) {
            b = 1.0;
            // With a rate of 2, a clock at 0.8 and 0.25 seconds to play, the state needs 0.2 / 2 =
            // 0.1 seconds to reach 1, which leaves 0.15 for the next state.
            left = rate > 0.0 ? std::max(0.0, seconds - (1.0 - a) / rate) : 0.0;
        }
        const bool fromStart = play->fresh;
        // Cleared before any handler runs; clearing it later would wipe the mark that Enter sets
        // when a handler restarts a state.
        play->fresh = false;
        const unsigned serial = play->serial;

        if (!st.events.empty()) {
            // Loop numbers stay doubles: a clock played far ahead is past any integer's range.
            const double lastLoop = st.loop ? std::floor(b) : 0.0;
            const double firstLoop =
                st.loop ? std::max(std::floor(a), lastLoop - double(kMaxLoopsPerAdvance)) : 0.0;
            const int loops = int(lastLoop - firstLoop); // 0 .. kMaxLoopsPerAdvance
            for (int n = 0; n <= loops; ++n) {
                const double k = firstLoop + double(n);
                for (const auto& ev : st.events) {
                    const double t = k + ev.time;
                    // Relies on the events being sorted by time, as the controller's build leaves
                    // them.
                    if (t > b) break;
                    // An event exactly at the old clock value fired in the previous advance,
                    // unless the state has only just been entered.
                    if (t < a || (t == a && !fromStart)) continue;
                    play->time = t; // a handler reading the state sees the event's moment
                    // Copied because a handler that causes a rebind destroys the event list that
                    // holds the original.
                    const std::string name = ev.functionName;
                    if (!Dispatch(name)) return false;
                    // After a rebuild `rl`, `st` and `play` refer to data that is gone. True only
                    // means the animator still exists; Advance compares the serial itself and
                    // stops.
                    if (bindSerial != bindAt) return true;
                    play = &bound.layers[size_t(layer)];
                    if (play->serial != serial) return true; // the handler played another state
                }
            }
        }
        play->time = b;
        if (!ended || st.next < 0) return true;
        Enter(layer, st.next, 0.0, st.nextDuration);
        // The new fade began `left` seconds before the end of the frame, so it is moved on by that
        // much, as the new state's clock is in the next round.
        advanceFade(left);
        seconds = left;
    }
    return true;
}

// Offers the event to the enabled receivers, ignoring whether they handled it, and returns false
// only if one of them destroyed this animator.
bool Animator::Dispatch(const std::string& functionName) {
    if (!gameObject) return true;
    DispatchFrame frame(this);
    // By index: a handler may add behaviours to the object.
    for (size_t i = 0; i < gameObject->behaviours.size(); ++i) {
        SceneBehaviour* b = gameObject->behaviours[i].get();
        if (!b->enabled) continue;
        if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(b)) {
            receiver->OnAnimationEvent(functionName);
            // Has to leave before the loop condition, which would read `gameObject` from the
            // destroyed animator. `frame` lives on the stack and can still be read.
            if (frame.destroyed) break; // the object and its behaviours are gone too
        }
    }
    return !frame.destroyed;
}

} // namespace platform
