/*
 * Exercises Animator with controllers built from inline JSON, checking the current state, its
 * normalised clock and the events fired after frames of chosen lengths. LoadController turns the
 * text into a controller through the type registry, and an Animator on a SceneObject borrows that
 * controller. Relay behaviours record the events they are offered, so a test can count them and
 * compare their order. Most tests call Advance by hand; the phase tests let an Engine do it, and
 * those reset the static Time before and after. Controllers must outlive the animators that point
 * to them.
 */
#include "platform/animation/Animator.h"
#include "platform/Engine.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationEventReceiver.h"
#include "platform/math/Math.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Reads a controller the way content is read: registry entry, field reader, then reference
// resolution. It does not call Validate, so a controller with readable fields but bad links is
// returned and can be inspected, while a bad field throws ContentError out of here.
std::unique_ptr<AnimatorController> LoadController(const std::string& text,
                                                   const std::string& file = "worker.json") {
    // Runs on each load, many times in one process, so registration has to tolerate being
    // repeated.
    RegisterAnimationTypes();
    const auto* entry = DataAssetRegistry::Find("AnimatorController");
    EXPECT_NE(entry, nullptr);
    std::unique_ptr<DataAsset> made = entry->create();
    made->name = "worker";
    made->assetPath = file;
    ReadContext ctx;
    // Reported as the file of any ContentError raised while reading; BadFieldsNameTheFileAndPath
    // depends on it.
    ctx.file = file;
    entry->read(*made, nlohmann::json::parse(text), ctx);
    ctx.ResolveReferences();
    // The cast is unchecked. It holds because the entry was looked up as "AnimatorController", and
    // release() hands the sole ownership to the new pointer.
    return std::unique_ptr<AnimatorController>(static_cast<AnimatorController*>(made.release()));
}

// A game-side relay: records every event it is offered.
struct Relay : SceneBehaviour, AnimationEventReceiver {
    std::vector<std::string> calls;
    std::function<void(std::string_view)> onEvent;
    // The name is recorded before onEvent runs, so a handler that switches state still leaves its
    // own event in calls. Only one name returns true, which lets the receiver tests show that a
    // true result does not end delivery.
    bool OnAnimationEvent(std::string_view functionName) override {
        calls.emplace_back(functionName);
        if (onEvent) onEvent(functionName);
        return functionName == "OnAnimationEventInvoke";
    }
    int Count(std::string_view name) const { return int(std::count(calls.begin(), calls.end(), name)); }
};

// WoodCut lists its end event before its hit, so events must fire by time and not by list order.
// Event times are fractions of the state's length: 0.3 of 0.5 s is 0.15 s. "Grounding" is both a
// trigger and a state, which share a name and therefore a hash.
const char* kWorker = R"({
  "type": "AnimatorController",
  "parameters": [
    {"name": "Speed", "kind": "float", "default": 1},
    {"name": "Grounding", "kind": "trigger"},
    {"name": "Hit", "kind": "trigger"}
  ],
  "layers": [{
    "name": "Base",
    "defaultState": "Idle",
    "states": [
      {"name": "Idle", "length": 2, "loop": true, "events": [{"time": 0.5, "functionName": "IdleBlink"}]},
      {"name": "WoodCut", "length": 0.5, "loop": true, "speedParameter": "Speed",
       "events": [{"time": 1.0, "functionName": "StrokeEnd"}, {"time": 0.3, "functionName": "OnAnimationEventInvoke"}]},
      {"name": "Walk", "length": 1, "loop": true, "events": [{"time": 0, "functionName": "Step"}]},
      {"name": "Falling", "length": 1, "loop": true},
      {"name": "Grounding", "length": 0.4, "next": "Idle"},
      {"name": "Pinched", "length": 1, "loop": true},
      {"name": "Victory", "length": 1, "events": [{"time": 0.5, "functionName": "Cheer"}, {"time": 1, "functionName": "CheerEnd"}]}
    ],
    "transitions": [
      {"from": "Falling", "trigger": "Grounding", "to": "Grounding"},
      {"from": "", "trigger": "Hit", "to": "Pinched", "duration": 0.2}
    ]
  }]
})";

class AnimatorTest : public ::testing::Test {
protected:
    // Declared before worker so that it is destroyed after it: the animator on worker keeps a
    // plain pointer to this controller.
    std::unique_ptr<AnimatorController> controller = LoadController(kWorker);
    SceneObject worker{"worker"};
    Animator* anim = nullptr;
    Relay* relay = nullptr;

    void SetUp() override {
        anim = worker.AddBehaviour<Animator>();
        anim->controller = controller.get();
        relay = worker.AddBehaviour<Relay>();
        // An empty error means the controller was accepted. A fatal failure in SetUp also skips
        // the test body, which would make little sense with an inert animator.
        ASSERT_EQ(anim->Error(), "");
    }
    // Makes separate Advance calls of 1/fps seconds each, so Run(60, 39) is 0.65 s seen as 39
    // small steps and not as one long one.
    void Run(float fps, int frames) {
        for (int i = 0; i < frames; ++i)
            anim->Advance(1.0f / fps);
    }
    AnimatorStateInfo Info(int layer = 0) const { return anim->GetCurrentStateInfo(layer); }
};

// 19/6 s is a whole number of frames at 30, 60 and 144 fps and ends mid-stroke, so no count
// hangs on a rounding at the last frame.
struct StrokeCase {
    const char* name;
    // Length of each frame in seconds, passed to Advance in this order.
    std::vector<float> frames;
    // Multiplied with overallSpeed to give the clock rate; either one at zero stops the clock.
    float speedParameter;
    float overallSpeed;
    // 19/6 s of a 0.5 s state is 6.33 loops. The hits at 0.3, 1.3, ... 6.3 make 7, and the ends at
    // 1, 2, ... 6 make 6.
    int hits; // events at 0.3
    int ends; // events at 1.0
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.name;
}

// Rounds the frame count instead of truncating it: 19/6 × 30 should be 95, but a product a hair
// below that would otherwise lose a frame.
std::vector<float> Uniform(float fps, double seconds) {
    return std::vector<float>(size_t(std::lround(seconds * fps)), 1.0f / fps);
}

// Splits the time into uneven frames of up to 0.2 s. The fixed seed makes a failure repeatable
// with the same standard library.
std::vector<float> RandomSplit(double seconds, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.001f, 0.2f);
    std::vector<float> out;
    double left = seconds;
    while (left > 0.0) {
        // The last frame is cut to what is left, so the total matches the requested time. The
        // lower bound of the distribution keeps the loop moving.
        float f = std::min(float(left), d(rng));
        out.push_back(f);
        left -= f;
    }
    return out;
}

class StrokeEvents : public AnimatorTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(StrokeEvents, FireOncePerStrokeWhateverTheFrames) {
    const StrokeCase& c = GetParam();
    anim->SetFloat("Speed", c.speedParameter);
    anim->speed = c.overallSpeed;
    anim->Play("WoodCut");
    for (float dt : c.frames)
        anim->Advance(dt);
    // The counts catch lost or doubled events, and the loop below catches wrong order, which
    // matters when one frame crosses several strokes.
    EXPECT_EQ(relay->Count("OnAnimationEventInvoke"), c.hits);
    EXPECT_EQ(relay->Count("StrokeEnd"), c.ends);
    // Strictly alternating: hit, end, hit, end, ...
    for (size_t i = 0; i < relay->calls.size(); ++i)
        EXPECT_EQ(relay->calls[i], i % 2 == 0 ? "OnAnimationEventInvoke" : "StrokeEnd") << "call " << i;
}

// In framesLongerThanTheState each 0.7 s frame plays 1.4 loops, so a frame can hold more than one
// hit or end. halfSpeed60 plays 2.1 s at half rate, or 2.1 loops: hits at 0.3 and 1.3, ends at 1
// and 2. The last argument supplies the test name suffixes, which GoogleTest requires to be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Animator, StrokeEvents,
    ::testing::Values(StrokeCase{"fps30", Uniform(30, 19.0 / 6), 1, 1, 7, 6},
                      StrokeCase{"fps60", Uniform(60, 19.0 / 6), 1, 1, 7, 6},
                      StrokeCase{"fps144", Uniform(144, 19.0 / 6), 1, 1, 7, 6},
                      StrokeCase{"oneLongFrame", {19.0f / 6}, 1, 1, 7, 6},
                      StrokeCase{
                          "framesLongerThanTheState", {0.7f, 0.7f, 0.7f, 0.7f, 19.0f / 6 - 2.8f}, 1, 1, 7, 6},
                      StrokeCase{"unevenFrames", RandomSplit(19.0 / 6, 7), 1, 1, 7, 6},
                      // Clock rate 2 × 1.5 = 3: 1.1 s plays 6.6 loops.
                      StrokeCase{"speedParameterAndOverall30", Uniform(30, 1.1), 2, 1.5f, 7, 6},
                      StrokeCase{"speedParameterAndOverall144", Uniform(144, 1.1), 2, 1.5f, 7, 6},
                      StrokeCase{"halfSpeed60", Uniform(60, 2.1), 0.5f, 1, 2, 2},
                      StrokeCase{"stoppedBySpeedParameter", Uniform(60, 2.0), 0, 1, 0, 0},
                      StrokeCase{"stoppedByOverallSpeed", Uniform(60, 2.0), 1, 0, 0, 0},
                      StrokeCase{"negativeSpeedHolds", Uniform(60, 2.0), -1, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, ClockCountsLoopsAndSpeedChangesTakeEffectMidPlay) {
    anim->Play("WoodCut");
    Run(60, 39); // 0.65 s = 1.3 loops
    EXPECT_TRUE(Info().IsName("WoodCut"));
    EXPECT_NEAR(Info().normalizedTime, 1.3f, 1e-4f);
    // The clock has just landed on the second hit, at 1.3. It must count now, and the same count
    // after the next frame shows that starting from that mark does not fire it again.
    EXPECT_EQ(relay->Count("OnAnimationEventInvoke"), 2);
    anim->SetFloat("Speed", 3.0f);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 3.0f);
    // 0.1 s × 3 / 0.5 s is 0.6 loops. The clock goes from 1.3 to 1.9, short of the second
    // StrokeEnd at 2.
    anim->Advance(0.1f); // +0.6 loops
    EXPECT_NEAR(Info().normalizedTime, 1.9f, 1e-4f);
    EXPECT_EQ(relay->Count("OnAnimationEventInvoke"), 2);
    EXPECT_EQ(relay->Count("StrokeEnd"), 1);
}

TEST_F(AnimatorTest, EventAtZeroFiresOnEntryAndAtEachLoopStart) {
    anim->Play("Walk");
    Run(60, 66); // 1.1 s: clock 0 → 1.1
    EXPECT_EQ(relay->Count("Step"), 2);
    anim->Play("Walk"); // already playing, no time given: keeps its clock
    Run(60, 60);        // → 2.1
    // Steps at 0, 1 and 2. Had the second Play restarted the state, the entry event would have
    // fired again and the clock would be near 1.
    EXPECT_EQ(relay->Count("Step"), 3);
    anim->Play("Walk", 0, 0.0f); // restart: fires again as it starts
    anim->Advance(0.01f);
    EXPECT_EQ(relay->Count("Step"), 4);
    EXPECT_NEAR(Info().normalizedTime, 0.01f, 1e-5f);
}

TEST_F(AnimatorTest, NonLoopingStateFiresOnceAndHoldsAtTheEnd) {
    anim->Play("Victory");
    Run(30, 90);
    EXPECT_EQ(relay->Count("Cheer"), 1);
    EXPECT_EQ(relay->Count("CheerEnd"), 1);
    EXPECT_TRUE(Info().IsName("Victory"));
    // The state lasts 1 s and 3 s are played, so the clock is held at exactly 1 for about 60
    // frames. CheerEnd sits on that mark and must fire on arrival, not in each held frame.
    EXPECT_FLOAT_EQ(Info().normalizedTime, 1.0f);
    EXPECT_FALSE(Info().loop);

    anim->Play("Victory"); // held, no time: still the end, nothing more fires
    Run(30, 30);
    EXPECT_EQ(relay->Count("CheerEnd"), 1);

    anim->Play("Victory", 0, 0.0f); // from the beginning again
    // One frame five times the length of the state still fires both events, once each.
    anim->Advance(5.0f);
    EXPECT_EQ(relay->Count("Cheer"), 2);
    EXPECT_EQ(relay->Count("CheerEnd"), 2);
}

TEST_F(AnimatorTest, TriggersWaitForTheirTransitionAndAreConsumedOnce) {
    // The int form and the string form address the same parameter; the test sets by hash here and
    // by name further down.
    const int grounding = Animator::StringToHash("Grounding");
    anim->SetTrigger(grounding); // Idle has no Grounding transition: the trigger waits
    Run(60, 10);
    EXPECT_TRUE(Info().IsName("Idle"));
    EXPECT_TRUE(anim->IsTriggerSet(grounding));

    anim->Play("Falling");
    // The trigger set during Idle is still pending, so the first frame in Falling takes the
    // transition and consumes it.
    anim->Advance(0.1f);
    EXPECT_TRUE(Info().IsName("Grounding"));
    EXPECT_FALSE(anim->IsTriggerSet(grounding));
    // 0.1 s of the 0.4 s state is 0.25, so the transition is taken before the clock moves and
    // costs no frame time.
    EXPECT_NEAR(Info().normalizedTime, 0.25f, 1e-5f); // the frame already moved the new state

    // Grounding (0.4 s) ends and hands the rest of the frame to Idle (2 s).
    anim->Advance(0.5f); // 0.3 s finish Grounding, 0.2 s of Idle
    EXPECT_TRUE(Info().IsName("Idle"));
    EXPECT_NEAR(Info().normalizedTime, 0.1f, 1e-5f);

    anim->SetTrigger("Grounding");
    // Withdraws the trigger before any frame sees it, so Falling has nothing to react to and
    // stays.
    anim->ResetTrigger("Grounding");
    anim->Play("Falling");
    anim->Advance(0.1f);
    EXPECT_TRUE(Info().IsName("Falling"));
}

TEST_F(AnimatorTest, AnyStateTransitionFadesAndRestartsItsOwnTarget) {
    anim->SetTrigger("Hit");
    // The Hit transition has an empty "from", which matches any state, here Idle. The target
    // counts as the current state from the frame that takes the transition, although the 0.2 s
    // fade is still running.
    anim->Advance(0.1f);
    EXPECT_TRUE(Info().IsName("Pinched"));
    EXPECT_TRUE(anim->IsInTransition(0));
    anim->Advance(0.15f); // 0.25 s into a 0.2 s fade
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(Info().normalizedTime, 0.25f, 1e-5f);

    anim->SetTrigger("Hit"); // from Pinched itself: starts it over
    // Pinched lasts 1 s, so its clock reads as seconds. It goes from 0.25 to 0.05, not 0.30: a
    // triggered transition restarts its own target, whereas CrossFade to the current state without
    // a time leaves it alone.
    anim->Advance(0.05f);
    EXPECT_NEAR(Info().normalizedTime, 0.05f, 1e-5f);
    EXPECT_FALSE(anim->IsTriggerSet(Animator::StringToHash("Hit")));
}

TEST_F(AnimatorTest, CrossFadeSwitchesAtOnceAndOnlyTheTargetFiresEvents) {
    Run(60, 54);                       // Idle at 0.45, its blink at 0.5 is near
    // The duration here is a fraction of the state being left, not of the target and not seconds.
    anim->CrossFade("WoodCut", 0.25f); // 0.25 × Idle's 2 s = 0.5 s
    EXPECT_TRUE(Info().IsName("WoodCut"));
    EXPECT_TRUE(anim->IsInTransition(0));
    Run(60, 24); // 0.4 s
    EXPECT_TRUE(anim->IsInTransition(0));
    // Idle has moved on to 0.45 + 0.4 / 2 = 0.65, past its blink at 0.5, so an audible source
    // would have been counted here.
    EXPECT_EQ(relay->Count("IdleBlink"), 0); // the source plays on under the fade but is silent
    EXPECT_EQ(relay->Count("OnAnimationEventInvoke"), 1);
    // 24 + 7 frames make about 0.517 s, just past the 0.5 s fade.
    Run(60, 7);
    EXPECT_FALSE(anim->IsInTransition(0));

    anim->CrossFade("WoodCut", 0.5f); // already there, no time: nothing changes
    EXPECT_FALSE(anim->IsInTransition(0));

    // This duration is in seconds. As a fraction of WoodCut's 0.5 s it would be 0.15 s, and the
    // fade would be over by the check after 0.2 s.
    anim->CrossFadeInFixedTime(Animator::StringToHash("Idle"), 0.3f);
    anim->Advance(0.2f);
    EXPECT_TRUE(anim->IsInTransition(0));
    anim->Play("Idle"); // playing the target ends the fade and keeps its clock
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(Info().normalizedTime, 0.1f, 1e-5f);
}

TEST_F(AnimatorTest, HugeFramesAndRatesFireABoundedNumberOfEventsAndKeepTheClock) {
    // 0.01 s a stroke: a stalled frame of 10^4 s crosses 10^6 loops, one of 10^9 s 10^11. Only a
    // bounded tail of them fires; the clock still lands where it should.
    anim->Play("WoodCut");
    // 0.5 s / 50 gives the 0.01 s stroke.
    anim->SetFloat("Speed", 50.0f);
    anim->Advance(1e4f);
    ASSERT_LE(relay->calls.size(), 4096u);
    EXPECT_GT(relay->Count("OnAnimationEventInvoke"), 0);
    // Hits and ends alternate, so any unbroken run of them has counts that differ by at most one.
    EXPECT_NEAR(relay->Count("OnAnimationEventInvoke"), relay->Count("StrokeEnd"), 1);
    EXPECT_NEAR(Info().normalizedTime, 1e6f, 1.0f);
    relay->calls.clear();
    anim->Advance(1e9f);
    ASSERT_LE(relay->calls.size(), 4096u);
    // Adjacent floats near 1e11 lie 8192 apart, so the tolerance has to be this wide.
    EXPECT_NEAR(Info().normalizedTime, 1e11f + 1e6f, 1e5f);

    // A speed parameter of the float limit, or infinity, neither spins nor poisons the clock.
    relay->calls.clear();
    // The explicit time is needed: Play without one would keep the clock near 1e11.
    anim->Play("WoodCut", 0, 0.0f);
    anim->SetFloat("Speed", std::numeric_limits<float>::max());
    anim->Advance(1.0f / 60);
    ASSERT_LE(relay->calls.size(), 4096u);
    EXPECT_TRUE(std::isfinite(Info().normalizedTime));
    // The two frame lengths reach different hazards: infinity times zero is NaN, while infinity
    // times 1/60 is still infinity.
    for (float dt : {0.0f, 1.0f / 60}) {
        anim->Play("WoodCut", 0, 0.25f);
        anim->SetFloat("Speed", std::numeric_limits<float>::infinity());
        anim->Advance(dt);
        EXPECT_TRUE(std::isfinite(Info().normalizedTime)) << dt;
    }
}

TEST_F(AnimatorTest, HandlerThatPlaysAnotherStateStopsTheOldStatesEvents) {
    // Like the sixth hit: the relay's handler makes the worker cheer.
    relay->onEvent = [&](std::string_view name) {
        if (name == "OnAnimationEventInvoke") anim->Play("Victory");
    };
    anim->Play("WoodCut");
    // Without the switch, the frame would bring 4 hits and 4 ends.
    anim->Advance(2.0f); // four loops in one frame, but the first hit switches state
    EXPECT_EQ(relay->Count("OnAnimationEventInvoke"), 1);
    EXPECT_EQ(relay->Count("StrokeEnd"), 0);
    EXPECT_TRUE(Info().IsName("Victory"));
    // The rest of the interrupted frame is not given to Victory, unlike a state that ends and
    // passes its remaining time to its "next" state.
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0.0f);
    anim->Advance(0.6f);
    EXPECT_EQ(relay->Count("Cheer"), 1);
}

TEST_F(AnimatorTest, EventsGoToEveryEnabledReceiverOnTheObjectOnly) {
    Relay* second = worker.AddBehaviour<Relay>();
    Relay* off = worker.AddBehaviour<Relay>();
    off->enabled = false;
    SceneObject other("other");
    Relay* elsewhere = other.AddBehaviour<Relay>();
    anim->Play("WoodCut");
    // 0.2 s is 0.4 of a stroke: past the hit at 0.3 and well before the end.
    anim->Advance(0.2f);
    EXPECT_EQ(relay->calls, std::vector<std::string>{"OnAnimationEventInvoke"});
    // The first relay returned true for this event and the second still received it, so delivery
    // does not stop at the first taker.
    EXPECT_EQ(second->calls, relay->calls);
    EXPECT_TRUE(off->calls.empty());
    EXPECT_TRUE(elsewhere->calls.empty());

    SceneObject bare("bare"); // no receivers: events go nowhere
    Animator* lone = bare.AddBehaviour<Animator>();
    lone->controller = controller.get();
    lone->Play("WoodCut");
    lone->Advance(1.0f);
    EXPECT_TRUE(lone->GetCurrentStateInfo(0).IsName("WoodCut"));
}

// "Damage" exists on both layers with different lengths, so a call that reaches the wrong layer
// shows up. "Activate" is only on the overlay, which exercises the layer search. The base layer
// names no default state.
const char* kLayered = R"({
  "parameters": [],
  "layers": [
    {"name": "Base", "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Damage", "length": 0.5}]},
    {"name": "Overlay", "defaultState": "Disable",
     "states": [{"name": "Disable", "length": 1}, {"name": "Activate", "length": 2, "loop": true},
                {"name": "Damage", "length": 1}]}
  ]
})";

TEST(AnimatorLayers, PlayOnALayerAtANormalisedTime) {
    auto controller = LoadController(kLayered, "layers.json");
    SceneObject o("o");
    Animator* anim = o.AddBehaviour<Animator>();
    anim->controller = controller.get();
    ASSERT_EQ(anim->LayerCount(), 2);
    EXPECT_TRUE(anim->GetCurrentStateInfo(0).IsName("Idle")); // first state without a defaultState
    EXPECT_TRUE(anim->GetCurrentStateInfo(1).IsName("Disable"));

    anim->Play("Activate"); // layer -1: the first layer that has it
    EXPECT_TRUE(anim->GetCurrentStateInfo(1).IsName("Activate"));
    anim->Play("Activate", 0); // not on layer 0: ignored
    EXPECT_TRUE(anim->GetCurrentStateInfo(0).IsName("Idle"));

    anim->Play(Animator::StringToHash("Activate"), 1, 1.25f); // looping: any time from 0
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo(1).normalizedTime, 1.25f);
    anim->Play("Damage", 1, 0.5f);
    EXPECT_TRUE(anim->GetCurrentStateInfo(1).IsName("Damage"));
    EXPECT_TRUE(anim->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo(1).normalizedTime, 0.5f);
    anim->Play("Damage", 0, 3.0f); // non-looping clamps to the end
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo(0).normalizedTime, 1.0f);
    anim->Play("Damage", 0, -2.0f);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo(0).normalizedTime, 0.0f);

    // Unknown states, layers and parameters change nothing.
    anim->Play("Nope");
    anim->Play("Idle", 7);
    anim->CrossFade("Nope", 0.1f);
    anim->SetFloat("Nope", 1);
    anim->SetTrigger("Nope");
    // Reading an unknown float gives 0, and so does the name hash of a layer out of range below;
    // neither is an error.
    EXPECT_EQ(anim->GetFloat("Nope"), 0.0f);
    EXPECT_EQ(anim->GetCurrentStateInfo(5).shortNameHash, 0);
    EXPECT_FALSE(anim->IsInTransition(-1));
    EXPECT_TRUE(anim->GetCurrentStateInfo(0).IsName("Damage"));
    anim->Advance(0.25f);
    // Both layers move by the same frame, each by its own length. Base goes from 0 to 0.25 / 0.5 =
    // 0.5, and the overlay from 0.5 to 0.5 + 0.25 / 1 = 0.75, so the ignored calls left the clocks
    // alone.
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo(1).normalizedTime, 0.75f);

    // Edits after first use wait for a Rebind, which also starts over.
    controller->layers[0].states.emplace_back().name = "Walk";
    // HasState answers from what the animator took in at first use, not from the live controller.
    EXPECT_FALSE(anim->HasState(0, Animator::StringToHash("Walk")));
    anim->Rebind();
    EXPECT_TRUE(anim->HasState(0, Animator::StringToHash("Walk")));
    EXPECT_TRUE(anim->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST(AnimatorHash, StableFnv1aAndDistinctForTheGamesNames) {
    // The static_assert makes the compiler evaluate the hash, so StringToHash has to stay
    // constexpr. The values exceed the signed range and become negative ints; ids are to be
    // compared for equality, not by sign.
    static_assert(Animator::StringToHash("") == int(0x811c9dc5u));
    EXPECT_EQ(Animator::StringToHash("a"), int(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), int(0xbf9cf968u));
    const char* names[] = {"Idle",    "Falling",  "Pinched",  "Grounding", "Speed",  "Victory",
                           "WoodCut", "Pickaxe",  "Mining",   "Reproduce", "Damage", "Walk",
                           "Carry",   "Building", "Activate", "Disable"};
    // The set drops duplicates, so two names with the same hash make it smaller than the list.
    std::set<int> hashes;
    for (const char* n : names)
        hashes.insert(Animator::StringToHash(n));
    EXPECT_EQ(hashes.size(), std::size(names));
    EXPECT_NE(Animator::StringToHash("idle"), Animator::StringToHash("Idle"));
}

TEST(AnimatorController, ReadsItsFieldsThroughTheRegistry) {
    auto c = LoadController(kWorker);
    ASSERT_EQ(c->parameters.size(), 3u);
    EXPECT_EQ(c->parameters[1].kind, AnimatorParameterKind::Trigger);
    EXPECT_FLOAT_EQ(c->parameters[0].defaultFloat, 1.0f);
    ASSERT_EQ(c->layers.size(), 1u);
    const AnimatorLayer& base = c->layers[0];
    EXPECT_EQ(base.defaultState, "Idle");
    ASSERT_EQ(base.states.size(), 7u);
    EXPECT_EQ(base.states[1].speedParameter, "Speed");
    EXPECT_TRUE(base.states[1].loop);
    EXPECT_FLOAT_EQ(base.states[1].length, 0.5f);
    ASSERT_EQ(base.states[1].events.size(), 2u);
    // Reading keeps the list order of the JSON: the hit stays second here although it fires first.
    EXPECT_EQ(base.states[1].events[1].functionName, "OnAnimationEventInvoke");
    EXPECT_EQ(base.states[4].name, "Grounding");
    EXPECT_EQ(base.states[4].next, "Idle");
    EXPECT_FALSE(base.states[4].loop);
    ASSERT_EQ(base.transitions.size(), 2u);
    EXPECT_EQ(base.transitions[1].from, "");
    EXPECT_FLOAT_EQ(base.transitions[1].duration, 0.2f);
    EXPECT_TRUE(c->Validate().empty());

    // Writing turns the enum back into the text that the reader accepts, not a number.
    auto written = reflect::WriteFields(*c, WriteContext{});
    EXPECT_EQ(written["parameters"][1]["kind"], "trigger");
}

TEST(AnimatorController, BadFieldsNameTheFileAndPath) {
    // Caught by hand because the fields of the error are checked; EXPECT_THROW would only confirm
    // its type.
    try {
        LoadController(R"({"parameters": [{"name": "Speed", "kind": "int"}], "layers": []})", "bad.json");
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "bad.json");
        EXPECT_EQ(e.path, "/parameters/0/kind");
        // The message has to list the accepted values, not merely reject "int".
        EXPECT_NE(std::string(e.what()).find("\"float\" or \"trigger\""), std::string::npos) << e.what();
    }
    try {
        // A misspelled key is an error and its path names the key itself. If it were skipped, the
        // state would quietly keep its default length.
        LoadController(R"({"layers": [{"states": [{"name": "Idle", "lenght": 1}]}]})", "bad.json");
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.path, "/layers/0/states/0/lenght");
    }
}

struct Fault {
    const char* name;
    const char* layer; // JSON of the single layer
    const char* path;  // where the fault is reported
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class ControllerFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ControllerFaults, AreReportedAndTheAnimatorStaysInert) {
    const Fault& f = GetParam();
    // "Speed" leaves out its kind, and the triggerIsAFloat case relies on that reading as a float.
    auto c =
        LoadController(std::string(R"({"parameters": [{"name": "Speed"}, {"name": "Go", "kind": "trigger"}],
                                           "layers": [)") +
                           f.layer + "]}",
                       "animation/Broken.json");
    auto problems = c->Validate();
    // Each layer holds a single fault, so one mistake must not cause follow-up reports. The
    // assertion also guards the indexing below.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "animation/Broken.json");
    EXPECT_EQ(problems[0].path, f.path) << problems[0].what();

    // Keeps expected diagnostics out of the test log. The capture must be ended by
    // GetCapturedStderr, because GoogleTest allows one at a time.
    testing::internal::CaptureStderr();
    SceneObject o("o");
    Animator* anim = o.AddBehaviour<Animator>();
    anim->controller = c.get();
    EXPECT_NE(anim->Error().find("animation/Broken.json"), std::string::npos);
    anim->Play("Idle");
    anim->SetTrigger("Go");
    anim->Advance(1.0f);
    EXPECT_EQ(anim->GetCurrentStateInfo(0).shortNameHash, 0);
    // The controller does have a layer, but a rejected controller leaves the animator with none,
    // so the calls above find nothing to act on.
    EXPECT_EQ(anim->LayerCount(), 0);
    testing::internal::GetCapturedStderr();
}

// Event times are normalised, so 1.5 lies outside any state. A looping state does not end, so a
// "next" on it could not be reached. A duplicate name is reported at the second state, index 1.
INSTANTIATE_TEST_SUITE_P(
    Animator, ControllerFaults,
    ::testing::Values(
        Fault{"transitionToUnknownState",
              R"({"states": [{"name": "Idle"}], "transitions": [{"trigger": "Go", "to": "Jump"}]})",
              "/layers/0/transitions/0/to"},
        Fault{
            "transitionFromUnknownState",
            R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Run", "trigger": "Go", "to": "Idle"}]})",
            "/layers/0/transitions/0/from"},
        Fault{"triggerIsAFloat",
              R"({"states": [{"name": "Idle"}], "transitions": [{"trigger": "Speed", "to": "Idle"}]})",
              "/layers/0/transitions/0/trigger"},
        Fault{"zeroLength", R"({"states": [{"name": "Idle", "length": 0}]})", "/layers/0/states/0/length"},
        Fault{"eventOutsideTheState",
              R"({"states": [{"name": "Idle", "events": [{"time": 1.5, "functionName": "F"}]}]})",
              "/layers/0/states/0/events/0/time"},
        Fault{"speedParameterIsATrigger", R"({"states": [{"name": "Idle", "speedParameter": "Go"}]})",
              "/layers/0/states/0/speedParameter"},
        Fault{"nextOnALoop", R"({"states": [{"name": "Idle", "loop": true, "next": "Idle"}]})",
              "/layers/0/states/0/next"},
        Fault{"unknownNext", R"({"states": [{"name": "Idle", "next": "Walk"}]})", "/layers/0/states/0/next"},
        Fault{"unknownDefault", R"({"defaultState": "Walk", "states": [{"name": "Idle"}]})",
              "/layers/0/defaultState"},
        Fault{"duplicateState", R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})",
              "/layers/0/states/1/name"},
        Fault{"negativeWaveCycles", R"({"states": [{"name": "Idle", "waves": [{"cycles": -1}]}]})",
              "/layers/0/states/0/waves/0/cycles"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty target means the animator's own object. The "position" and "scale" entries are constant
// offsets, while the "...Wave" entries swing between plus and minus their value, "cycles" times
// per loop.
const char* kPosed = R"({
  "layers": [{"name": "Base", "states": [
    {"name": "Walk", "length": 1, "loop": true, "waves": [
      {"target": "Arm", "rotationWave": [40, 0, 0]},
      {"target": "", "position": [0, 0.5, 0], "scaleWave": [0.1, 0.1, 0.1], "cycles": 2}]},
    {"name": "Idle", "length": 1, "loop": true, "waves": [{"target": "Missing", "position": [1, 0, 0]},
      {"target": "Shoulder", "absoluteScale": true, "scale": [-0.5, -0.5, -0.5]}]}]}]
})";

// Waves pose objects below the animator from their rest pose; a state that does not name an
// object leaves it at rest, and a cross-fade blends the two states. An absolute scale grows an
// object that code shrank to nothing.
TEST(AnimatorWaves, PoseNamedObjectsFromTheirRestPose) {
    auto controller = LoadController(kPosed, "posed.json");
    // The target "Missing" matches no object, yet the controller is valid: targets are not checked
    // against a scene.
    ASSERT_TRUE(controller->Validate().empty());
    SceneObject body("body"), shoulder("Shoulder"), arm("Arm");
    shoulder.transform.SetParent(&body.transform, false);
    arm.transform.SetParent(&shoulder.transform, false);
    // These values are set before the first Advance, because they form the rest pose that the
    // offsets build on and that the last checks expect back.
    arm.transform.localPosition = {0.3f, 1.0f, 0.0f};
    shoulder.transform.localScale = glm::vec3(0.0f);
    body.transform.localScale = glm::vec3(2.0f);
    Animator* anim = body.AddBehaviour<Animator>();
    anim->controller = controller.get();

    anim->Advance(0.25f); // a quarter loop: the arm's wave at its crest, the body's back at 0
    // The arm is a grandchild of the animator's object, so the search by name goes deeper than
    // direct children.
    EXPECT_NEAR(EulerAngles(arm.transform.localRotation).x, 40.0f, 1e-3f);
    EXPECT_EQ(arm.transform.localPosition, glm::vec3(0.3f, 1.0f, 0.0f));
    EXPECT_NEAR(body.transform.localPosition.y, 0.5f, 1e-5f);
    EXPECT_NEAR(body.transform.localScale.x, 2.0f, 1e-4f);
    anim->Advance(0.125f); // body: 0.75 of its wave, scale 2 * (1 - 0.1)
    // At 0.375 of the loop, two cycles put the wave at 0.75 of a period, its trough.
    EXPECT_NEAR(body.transform.localScale.y, 1.8f, 1e-4f);

    anim->CrossFadeInFixedTime(Animator::StringToHash("Idle"), 1.0f);
    anim->Advance(0.5f); // half-way: half of Walk's offset
    EXPECT_NEAR(body.transform.localPosition.y, 0.25f, 1e-5f);
    anim->Advance(0.6f); // fade over: Idle names neither object
    // Compared exactly: objects go back to their rest values and are not left with rounding from
    // earlier offsets.
    EXPECT_EQ(arm.transform.localRotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(body.transform.localPosition, glm::vec3(0.0f));
    EXPECT_EQ(body.transform.localScale, glm::vec3(2.0f));
    // A relative scale would multiply the rest scale of 0 and stay 0. The absolute one starts from
    // 1, giving 1 - 0.5 = 0.5.
    EXPECT_EQ(shoulder.transform.localScale, glm::vec3(0.5f));
}

// Plays the work state as it starts; the engine advances animators after the behaviours.
struct Starter : SceneBehaviour {
    Animator* anim = nullptr;
    void Start() override { anim->Play("WoodCut"); }
};

TEST(AnimationPhase, AdvancesEnabledAnimatorsOnActiveObjectsOfTheRunningScene) {
    auto controller = LoadController(kWorker);
    Time::Reset();
    Engine engine;
    InstallAnimation(engine);

    // Builds the same three objects in any scene and returns their relays in the order active,
    // inactive, disabled. The pointers belong to that scene and must not be used once it is
    // replaced.
    auto build = [&](Scene& scene) {
        std::vector<Relay*> relays;
        for (const char* name : {"active", "inactive", "disabled"}) {
            SceneObject* o = scene.CreateObject(name);
            Animator* a = o->AddBehaviour<Animator>();
            a->controller = controller.get();
            o->AddBehaviour<Starter>()->anim = a;
            relays.push_back(o->AddBehaviour<Relay>());
        }
        scene.Find("inactive")->SetActive(false);
        // Only the Animator is switched off here; the object stays active, which separates this
        // case from the inactive one.
        scene.Find("disabled")->GetBehaviour<Animator>()->enabled = false;
        return relays;
    };

    auto relays = build(engine.SetScene(std::make_unique<Scene>("one")));
    for (int i = 0; i < 60; ++i)
        engine.Frame(1.0f / 60); // 1 s: two strokes
    EXPECT_EQ(relays[0]->Count("OnAnimationEventInvoke"), 2);
    EXPECT_TRUE(relays[1]->calls.empty());
    EXPECT_TRUE(relays[2]->calls.empty());

    // A replaced scene's animators are forgotten; the new scene's run.
    relays = build(engine.SetScene(std::make_unique<Scene>("two")));
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0f / 60);
    // 30 frames are 0.5 s, one stroke with its single hit.
    EXPECT_EQ(relays[0]->Count("OnAnimationEventInvoke"), 1);
    EXPECT_TRUE(relays[1]->calls.empty());
    Time::Reset();
}

// A handler may replace the running scene at once, destroying its own animator and the
// animators the phase has not reached yet: none of them may be touched again.
TEST(AnimationPhase, AHandlerThatReplacesTheSceneStopsThePhase) {
    auto controller = LoadController(kWorker);
    Time::Reset();
    Engine engine;
    InstallAnimation(engine);
    Scene& one = engine.SetScene(std::make_unique<Scene>("one"));
    int swaps = 0;
    for (const char* name : {"first", "second", "third"}) {
        SceneObject* o = one.CreateObject(name);
        Animator* a = o->AddBehaviour<Animator>();
        a->controller = controller.get();
        o->AddBehaviour<Starter>()->anim = a;
        o->AddBehaviour<Relay>()->onEvent = [&](std::string_view) {
            // Every event is counted but only the first replaces the scene. All three animators
            // reach their hit in the same frame, so a final count of 1 shows that the second and
            // third were not advanced afterwards.
            if (swaps++ == 0) engine.SetScene(std::make_unique<Scene>("two"));
        };
    }
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0f / 60);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(engine.ActiveScene()->name, "two");
    Time::Reset();
}

TEST(AnimationTypes, AnimatorIsRegisteredWithItsFields) {
    RegisterAnimationTypes();
    const auto* entry = BehaviourRegistry::Find("Animator");
    ASSERT_NE(entry, nullptr);
    auto made = entry->create();
    ReadContext ctx;
    ctx.file = "worker.template.json";
    // The "type" key stays in the object passed to the reader, so it must be accepted there even
    // though other unknown keys are refused.
    entry->read(*made, nlohmann::json::parse(R"({"type": "Animator", "speed": 2})"), ctx);
    EXPECT_FLOAT_EQ(static_cast<Animator&>(*made).speed, 2.0f);
}

} // namespace
