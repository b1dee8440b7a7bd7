/*
 * Gives the content tests a small set of types to load, covering plain values, references to
 * objects and behaviours, other files, curves, layer masks and owned parts. A type's Fields hands
 * each readable member to a visitor together with its JSON key, and RegisterTestTypes ties type
 * names to types, so it has to run before a load. The awake log and the step counter are shared
 * across all tests in the program, which clear them before relying on them.
 */
#pragma once

// Small behaviour, component and data asset types that the content tests load.

#include "platform/Engine.h"
#include "platform/assets/DataAsset.h"
#include "platform/routines/Routine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace contenttest {

using namespace platform;

// Entries stand in the order in which behaviours woke. The list is made on first use, and being
// inline there is one for all the test files.
inline std::vector<std::string>& AwakeLog() {
    static std::vector<std::string> log;
    return log;
}

// Base of the parts a holder owns. They are deleted through pointers to this type, hence the
// virtual destructor.
struct TestPart {
    using ReflectionRoot = TestPart;
    virtual ~TestPart() = default;
};

struct TestCount : TestPart {
    int ID = 0;
    template <class V>
    void Fields(V& v) {
        v("ID", ID);
    }
};

struct TestTuning : DataAsset {
    float speed = 0.0f;
    SceneObject* worker = nullptr;
    AnimationCurve curve;
    TestTuning* other = nullptr;
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("worker", worker);
        v("curve", curve);
        v("other", other);
    }
};

struct TestOther : DataAsset {
    int x = 0;
    template <class V>
    void Fields(V& v) {
        v("x", x);
    }
};

// Inline, so every test file that includes this header shares one counter.
inline int routineSteps = 0;

// Never ends by itself. It counts before it waits, so the first step falls at its start and the
// others one frame apart.
inline Routine CountSteps() {
    for (;;) {
        ++routineSteps;
        co_await NextFrame{};
    }
}

struct TestProbe : SceneBehaviour {
    std::string tag;
    bool startRoutine = false;
    // Left out of Fields: it is set while waking and cannot come from content.
    RoutineHandle routine;
    void Awake() override {
        AwakeLog().push_back(tag);
        if (startRoutine) routine = StartRoutine(CountSteps());
    }
    template <class V>
    void Fields(V& v) {
        v("tag", tag);
        v("startRoutine", startRoutine);
    }
};

struct TestHolder : SceneBehaviour {
    int count = 0;
    SceneObject* target = nullptr;
    Transform* spot = nullptr;
    TestHolder* peer = nullptr;
    TestProbe* probe = nullptr;
    SceneObject* worker = nullptr;
    SceneObject* self = nullptr;
    TestTuning* tuning = nullptr;
    AnimationCurve ease;
    AnimationCurve easeByPath;
    LayerMask mask;
    std::vector<std::unique_ptr<TestPart>> components;
    // Records whether peer was already set when Awake ran, which lets a test tell that references
    // are wired before anything wakes.
    bool peerWiredAtAwake = false;

    void Awake() override {
        peerWiredAtAwake = peer != nullptr;
        AwakeLog().push_back("holder:" + gameObject->id);
    }
    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("target", target);
        v("spot", spot);
        v("peer", peer);
        v("probe", probe);
        v("worker", worker);
        v("self", self);
        v("tuning", tuning);
        v("ease", ease);
        v("easeByPath", easeByPath);
        v("mask", mask);
        v("components", components);
    }
};

inline void RegisterTestTypes() {
    BehaviourRegistry::Register<TestHolder>("TestHolder");
    BehaviourRegistry::Register<TestProbe>("TestProbe");
    TypeRegistry<TestPart>::Register<TestCount>("TestCount");
    DataAssetRegistry::Register<TestTuning>("TestTuning");
    DataAssetRegistry::Register<TestOther>("TestOther");
}

// The macro has to be a string literal, since it is joined with "/content" at compile time.
inline const std::string fixtures = MERGEWOOD_FIXTURES "/content";

} // namespace contenttest
