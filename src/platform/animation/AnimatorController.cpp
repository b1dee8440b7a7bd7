#include "platform/animation/AnimatorController.h"

#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Checker {
    const AnimatorController& controller;
    std::vector<ContentError>& problems;

    void Fail(const std::string& path, const std::string& expected) const {
        const std::string file = controller.assetPath.empty() ? "AnimatorController '" + controller.name + "'"
                                                              : controller.assetPath;
        problems.emplace_back(file, path, expected);
    }
};

std::string At(const std::string& base, const char* field, size_t index) {
    return base + "/" + field + "/" + std::to_string(index);
}

} // namespace

AnimatorController::Runtime AnimatorController::Build(std::vector<ContentError>& problems) const {
    Checker check{*this, problems};
    Runtime rt;
    std::unordered_map<int, std::string> parameterNames;

    for (size_t i = 0; i < parameters.size(); ++i) {
        const AnimatorParameter& p = parameters[i];
        const std::string at = At("", "parameters", i);
        const int hash = Animator::StringToHash(p.name);
        if (p.name.empty()) check.Fail(at + "/name", "expected a parameter name");
        auto [it, fresh] = parameterNames.emplace(hash, p.name);
        if (!fresh) {
            check.Fail(at + "/name",
                       it->second == p.name
                           ? "expected a unique parameter name, '" + p.name + "' is already used"
                           : "parameter '" + p.name + "' hashes like '" + it->second + "'; rename one");
            continue;
        }
        rt.parameterByHash[hash] = int(rt.parameters.size());
        rt.parameters.push_back({hash, p.kind, std::isfinite(p.defaultFloat) ? p.defaultFloat : 0.0f});
    }
    auto parameterOf = [&](const std::string& name, AnimatorParameterKind kind, const std::string& path) {
        auto it = rt.parameterByHash.find(Animator::StringToHash(name));
        const char* kindName = kind == AnimatorParameterKind::Float ? "float" : "trigger";
        if (it == rt.parameterByHash.end() || rt.parameters[size_t(it->second)].kind != kind) {
            check.Fail(path, "expected the name of a " + std::string(kindName) + " parameter, found '" +
                                 name + "'");
            return -1;
        }
        return it->second;
    };

    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimatorLayer& layer = layers[l];
        const std::string lat = At("", "layers", l);
        Runtime::Layer& out = rt.layers.emplace_back();
        std::unordered_map<int, std::string> stateNames;

        for (size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& st = layer.states[s];
            const std::string sat = At(lat, "states", s);
            const int hash = Animator::StringToHash(st.name);
            auto [it, fresh] = stateNames.emplace(hash, st.name);
            if (st.name.empty()) check.Fail(sat + "/name", "expected a state name");
            if (!fresh)
                check.Fail(sat + "/name",
                           it->second == st.name
                               ? "expected a unique state name in the layer, '" + st.name +
                                     "' is already used"
                               : "state '" + st.name + "' hashes like '" + it->second + "'; rename one");
            Runtime::State& rs = out.states.emplace_back();
            rs.hash = hash;
            rs.loop = st.loop;
            if (!(st.length > 0.0f) || !std::isfinite(st.length))
                check.Fail(sat + "/length", "expected a length in seconds above 0");
            else
                rs.length = st.length;
            if (!std::isfinite(st.speed) || st.speed < 0.0f)
                check.Fail(sat + "/speed", "expected a speed of 0 or more");
            else
                rs.speed = st.speed;
            if (!st.speedParameter.empty())
                rs.speedParameter =
                    parameterOf(st.speedParameter, AnimatorParameterKind::Float, sat + "/speedParameter");
            if (!std::isfinite(st.nextDuration) || st.nextDuration < 0.0f)
                check.Fail(sat + "/nextDuration", "expected a duration in seconds of 0 or more");
            else
                rs.nextDuration = st.nextDuration;
            for (size_t e = 0; e < st.events.size(); ++e) {
                const AnimatorEvent& ev = st.events[e];
                const std::string eat = At(sat, "events", e);
                if (!(ev.time >= 0.0f && ev.time <= 1.0f))
                    check.Fail(eat + "/time", "expected a normalised time in [0, 1]");
                else if (ev.functionName.empty())
                    check.Fail(eat + "/functionName", "expected the name of the handler to call");
                else
                    rs.events.push_back({ev.time, ev.functionName});
            }
            std::stable_sort(
                rs.events.begin(), rs.events.end(),
                [](const Runtime::Event& a, const Runtime::Event& b) { return a.time < b.time; });
            if (fresh) out.stateByHash[hash] = int(s);
        }

        auto stateOf = [&](const std::string& name, const std::string& path) {
            auto it = out.stateByHash.find(Animator::StringToHash(name));
            if (it == out.stateByHash.end() || layer.states[size_t(it->second)].name != name) {
                check.Fail(path, "expected the name of a state of layer " + std::to_string(l) + ", found '" +
                                     name + "'");
                return -1;
            }
            return it->second;
        };

        for (size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& st = layer.states[s];
            if (st.next.empty()) continue;
            const std::string at = At(lat, "states", s) + "/next";
            if (st.loop)
                check.Fail(at, "expected no next state: a looping state never ends");
            else
                out.states[s].next = stateOf(st.next, at);
        }

        if (!layer.defaultState.empty())
            out.defaultState = stateOf(layer.defaultState, lat + "/defaultState");
        else if (!out.states.empty())
            out.defaultState = 0;

        for (size_t t = 0; t < layer.transitions.size(); ++t) {
            const AnimatorTransition& tr = layer.transitions[t];
            const std::string tat = At(lat, "transitions", t);
            Runtime::Transition rt2;
            rt2.from = tr.from.empty() ? -1 : stateOf(tr.from, tat + "/from");
            rt2.trigger = parameterOf(tr.trigger, AnimatorParameterKind::Trigger, tat + "/trigger");
            rt2.to = stateOf(tr.to, tat + "/to");
            if (!std::isfinite(tr.duration) || tr.duration < 0.0f)
                check.Fail(tat + "/duration", "expected a duration in seconds of 0 or more");
            else
                rt2.duration = tr.duration;
            if ((tr.from.empty() || rt2.from >= 0) && rt2.trigger >= 0 && rt2.to >= 0)
                out.transitions.push_back(rt2);
        }
    }
    return rt;
}

} // namespace platform
