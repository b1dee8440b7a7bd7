/*
 * Compiles an animator controller asset into the indexed form that the animator plays, replacing
 * names by indices and hashes and collecting faults along the way. Parameters are resolved first
 * because states and transitions look them up. In each layer the states follow, then the links
 * between them, the default state and the transitions. Runtime states keep the positions they have
 * in the asset, whereas faulty transitions, events and waves and repeated parameters are left out,
 * so their indices may differ.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Runtime = AnimatorController::Runtime;

// Builds the path of a faulty item step by step: "/layers/0", "states" and 2 give
// "/layers/0/states/2".
std::string At(const std::string& base, const char* field, size_t index) {
    return base + "/" + field + "/" + std::to_string(index);
}

// Resolves one controller into a Runtime, one step per part of the asset. A fault is added to
// `problems` and the faulty piece left out (or at its default); the steps go on, so one pass
// reports every fault.
class RuntimeBuilder {
public:
    RuntimeBuilder(const AnimatorController& c, std::vector<ContentError>& p) : controller(c), problems(p) {}

    Runtime Build() {
        AddParameters();
        for (size_t l = 0; l < controller.layers.size(); ++l)
            AddLayer(l);
        // Moves the result out, so a builder is good for one Build only.
        return std::move(rt);
    }

private:
    const AnimatorController& controller;
    std::vector<ContentError>& problems;
    Runtime rt;

    void Fail(const std::string& path, const std::string& expected) const {
        // An asset without a path is identified by its name instead.
        const std::string file = controller.assetPath.empty() ? "AnimatorController '" + controller.name + "'"
                                                              : controller.assetPath;
        problems.emplace_back(file, path, expected);
    }

    // Two different names with the same hash are a fault just like a repeated name, because
    // lookups at run time go by hash alone.
    void AddParameters() {
        std::unordered_map<int, std::string> names;
        for (size_t i = 0; i < controller.parameters.size(); ++i) {
            const AnimatorParameter& p = controller.parameters[i];
            const std::string at = At("", "parameters", i);
            const int hash = Animator::StringToHash(p.name);
            if (p.name.empty()) Fail(at + "/name", "expected a parameter name");
            auto [it, fresh] = names.emplace(hash, p.name);
            if (!fresh) {
                Fail(at + "/name",
                     it->second == p.name
                         ? "expected a unique parameter name, '" + p.name + "' is already used"
                         : "parameter '" + p.name + "' hashes like '" + it->second + "'; rename one");
                // The first parameter of that hash stays in force, and this one gets no slot.
                continue;
            }
            // The index comes from the runtime list, not from `i`, as repeated entries are
            // skipped: in A, A, B the last one gets index 1.
            rt.parameterByHash[hash] = int(rt.parameters.size());
            // A default that is not finite turns into 0 without being reported.
            rt.parameters.push_back({hash, p.kind, std::isfinite(p.defaultFloat) ? p.defaultFloat : 0.0f});
        }
    }

    // The index of the parameter of that name and kind; -1 (and a fault) when there is none.
    int ParameterOf(const std::string& name, AnimatorParameterKind kind, const std::string& path) const {
        auto it = rt.parameterByHash.find(Animator::StringToHash(name));
        const char* kindName = kind == AnimatorParameterKind::Float ? "float" : "trigger";
        // A parameter of the other kind counts as missing, so a speed can't name a trigger and a
        // transition can't wait on a float.
        if (it == rt.parameterByHash.end() || rt.parameters[size_t(it->second)].kind != kind) {
            Fail(path,
                 "expected the name of a " + std::string(kindName) + " parameter, found '" + name + "'");
            return -1;
        }
        return it->second;
    }

    // States first: the next states, the default state and the transitions name them.
    void AddLayer(size_t l) {
        const AnimatorLayer& layer = controller.layers[l];
        const std::string at = At("", "layers", l);
        // The reference stays valid while the layer is filled, since no other layer is appended
        // before AddLayer returns.
        Runtime::Layer& out = rt.layers.emplace_back();
        AddStates(layer, at, out);
        LinkNextStates(l, at, out);
        // A default name that is given but not found ends as -1 and does not fall back to the
        // first state; only an empty name picks state 0.
        if (!layer.defaultState.empty())
            out.defaultState = StateOf(l, out, layer.defaultState, at + "/defaultState");
        else if (!out.states.empty())
            out.defaultState = 0;
        AddTransitions(l, at, out);
    }

    // A repeated state is reported but still appended, unlike a repeated parameter. Dropping it
    // would shift the states after it, and both LinkNextStates and the animator's clip lookup use
    // one index for the asset and the runtime list.
    void AddStates(const AnimatorLayer& layer, const std::string& layerAt, Runtime::Layer& out) {
        std::unordered_map<int, std::string> names;
        for (size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& st = layer.states[s];
            const std::string at = At(layerAt, "states", s);
            const int hash = Animator::StringToHash(st.name);
            auto [it, fresh] = names.emplace(hash, st.name);
            if (st.name.empty()) Fail(at + "/name", "expected a state name");
            if (!fresh)
                Fail(at + "/name",
                     it->second == st.name
                         ? "expected a unique state name in the layer, '" + st.name + "' is already used"
                         : "state '" + st.name + "' hashes like '" + it->second + "'; rename one");
            out.states.push_back(MakeState(st, hash, at));
            // Lookups by hash keep finding the first state of that hash.
            if (fresh) out.stateByHash[hash] = int(s);
        }
    }

    // One state's own values; its next state is linked once every state of the layer is known.
    Runtime::State MakeState(const AnimatorState& st, int hash, const std::string& at) {
        Runtime::State rs;
        rs.hash = hash;
        rs.loop = st.loop;
        // The negated comparison catches NaN too. The animator divides by this length to get its
        // clock rate, so 0 must not get through.
        if (!(st.length > 0.0f) || !std::isfinite(st.length))
            Fail(at + "/length", "expected a length in seconds above 0");
        else
            rs.length = st.length;
        if (!std::isfinite(st.speed) || st.speed < 0.0f)
            Fail(at + "/speed", "expected a speed of 0 or more");
        else
            rs.speed = st.speed;
        if (!st.speedParameter.empty())
            rs.speedParameter =
                ParameterOf(st.speedParameter, AnimatorParameterKind::Float, at + "/speedParameter");
        if (!std::isfinite(st.nextDuration) || st.nextDuration < 0.0f)
            Fail(at + "/nextDuration", "expected a duration in seconds of 0 or more");
        else
            rs.nextDuration = st.nextDuration;
        AddEvents(st, at, rs);
        AddWaves(st, at, rs);
        return rs;
    }

    // Returns the target's index, adding the name when it is new. The list is shared by all layers
    // and states, so waves that name the same target get the same index and their offsets add up
    // in the animator's Pose. An empty name is a valid entry and stands for the animated object
    // itself.
    int TargetOf(const std::string& name) {
        auto it = std::find(rt.targets.begin(), rt.targets.end(), name);
        if (it != rt.targets.end()) return int(it - rt.targets.begin());
        rt.targets.push_back(name);
        return int(rt.targets.size()) - 1;
    }

    // A wave with any value that is not finite is left out whole, since its sums would spoil the
    // target's entire transform.
    void AddWaves(const AnimatorState& st, const std::string& stateAt, Runtime::State& rs) {
        auto finite = [](glm::vec3 v) {
            return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        };
        for (size_t m = 0; m < st.waves.size(); ++m) {
            const AnimatorWave& mo = st.waves[m];
            const std::string at = At(stateAt, "waves", m);
            if (!std::isfinite(mo.cycles) || mo.cycles < 0.0f) {
                Fail(at + "/cycles", "expected a number of waves of 0 or more");
                continue;
            }
            if (!std::isfinite(mo.phase) || !finite(mo.position) || !finite(mo.positionWave) ||
                !finite(mo.rotation) || !finite(mo.rotationWave) || !finite(mo.scale) ||
                !finite(mo.scaleWave)) {
                Fail(at, "expected finite offsets, waves and phase");
                continue;
            }
            // Marks waves that affect scale. The others must not add to the scale weight in Pose,
            // or they would displace the rest scale. An absolute wave counts even when its scale
            // values are zero, because it replaces the rest scale by 1.
            const bool scales =
                mo.absoluteScale || mo.scale != glm::vec3(0.0f) || mo.scaleWave != glm::vec3(0.0f);
            // The values are matched to the runtime wave's fields by position, so a change of
            // order there has to be made here too.
            rs.waves.push_back({TargetOf(mo.target), mo.position, mo.positionWave, mo.rotation,
                                mo.rotationWave, mo.scale, mo.scaleWave, mo.absoluteScale, scales, mo.cycles,
                                mo.phase});
        }
    }

    void AddEvents(const AnimatorState& st, const std::string& stateAt, Runtime::State& rs) const {
        for (size_t e = 0; e < st.events.size(); ++e) {
            const AnimatorEvent& ev = st.events[e];
            const std::string at = At(stateAt, "events", e);
            // Both bounds are tested in positive form, so NaN fails and is reported like a time
            // out of range.
            if (!(ev.time >= 0.0f && ev.time <= 1.0f))
                Fail(at + "/time", "expected a normalised time in [0, 1]");
            else if (ev.functionName.empty())
                Fail(at + "/functionName", "expected the name of the handler to call");
            else
                rs.events.push_back({ev.time, ev.functionName});
        }
        // The animator stops at the first event beyond its clock and so needs ascending times. The
        // stable sort keeps events at the same time in the order of the asset.
        std::stable_sort(rs.events.begin(), rs.events.end(),
                         [](const Runtime::Event& a, const Runtime::Event& b) { return a.time < b.time; });
    }

    // The index of the state of that name in layer `l`; -1 (and a fault) when there is none.
    int StateOf(size_t l, const Runtime::Layer& out, const std::string& name, const std::string& path) const {
        const AnimatorLayer& layer = controller.layers[l];
        auto it = out.stateByHash.find(Animator::StringToHash(name));
        // The name is compared as well as the hash, so a misspelt name that happens to share a
        // hash is reported and not linked to the wrong state.
        if (it == out.stateByHash.end() || layer.states[size_t(it->second)].name != name) {
            Fail(path,
                 "expected the name of a state of layer " + std::to_string(l) + ", found '" + name + "'");
            return -1;
        }
        return it->second;
    }

    // Runs after all states of the layer are in the hash table, so a state can name one that comes
    // later in the list.
    void LinkNextStates(size_t l, const std::string& layerAt, Runtime::Layer& out) const {
        const AnimatorLayer& layer = controller.layers[l];
        for (size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& st = layer.states[s];
            if (st.next.empty()) continue;
            const std::string at = At(layerAt, "states", s) + "/next";
            if (st.loop)
                Fail(at, "expected no next state: a looping state never ends");
            else
                out.states[s].next = StateOf(l, out, st.next, at);
        }
    }

    void AddTransitions(size_t l, const std::string& layerAt, Runtime::Layer& out) const {
        const AnimatorLayer& layer = controller.layers[l];
        for (size_t t = 0; t < layer.transitions.size(); ++t) {
            const AnimatorTransition& tr = layer.transitions[t];
            const std::string at = At(layerAt, "transitions", t);
            Runtime::Transition made;
            // Here -1 means any state, but StateOf returns -1 for a name it can't find as well.
            made.from = tr.from.empty() ? -1 : StateOf(l, out, tr.from, at + "/from");
            made.trigger = ParameterOf(tr.trigger, AnimatorParameterKind::Trigger, at + "/trigger");
            made.to = StateOf(l, out, tr.to, at + "/to");
            // A bad duration is reported, but does not by itself keep the transition out; it stays
            // at its default duration.
            if (!std::isfinite(tr.duration) || tr.duration < 0.0f)
                Fail(at + "/duration", "expected a duration in seconds of 0 or more");
            else
                made.duration = tr.duration;
            // Looks at the asset's `from` again to tell the two meanings of -1 apart. Without
            // that, a transition with a misspelt source would be kept as one that fires from any
            // state.
            if ((tr.from.empty() || made.from >= 0) && made.trigger >= 0 && made.to >= 0)
                out.transitions.push_back(made);
        }
    }
};

} // namespace

// Faults are appended to `problems`, and a Runtime comes back even when there are some. It may
// then hold unresolved links, so callers check the list before playing it, as the animator's Bind
// does.
AnimatorController::Runtime AnimatorController::Build(std::vector<ContentError>& problems) const {
    return RuntimeBuilder(*this, problems).Build();
}

} // namespace platform
