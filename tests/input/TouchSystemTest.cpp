/*
 * Feeds scripted input to the touch system one frame at a time and compares the event lines each
 * frame raises, or the system's own fields where no event carries the value. Cases that share a
 * test call Restart between them, so a double-tap window, a hold or a hidden touch cannot leak
 * into the next case. Time comes only from the dt given to Frame, which makes the window and hold
 * sums exact. The last test needs no frames: it calls the ray helpers directly against a camera
 * and a box.
 */
#include "TouchFixture.h"

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr int Mouse = InputEvent::mousePointer;
constexpr int Finger = 0;

// One frame: the events queued before it and the exact lines it must raise, in order. An empty
// `raised` demands silence.
struct Step {
    std::vector<InputEvent> events;
    Lines raised;
};

struct PhaseCase {
    const char* name;
    bool desktop;
    std::vector<Step> steps;
};

} // namespace

// Runs whole gestures through both paths. A click pressed and lifted within one frame is spread
// over two: the begin comes at once and the end in the next frame, though nothing is queued for
// it. The empty last step of a gesture shows that its end is raised once and leaves nothing
// behind.
TEST_F(TouchFixture, PhasesOnTheDesktopAndTheDevicePath) {
    const std::vector<PhaseCase> cases = {
        // A held mouse reads Moved in every frame, never Stationary.
        {"mouse pressed, held, dragged, lifted elsewhere",
         true,
         {{{InputEvent::Down(Mouse, {10, 20})}, {"begin 10,20,0"}},
          {{}, {"move 10,20,0"}},
          {{InputEvent::Move(Mouse, {15, 22})}, {"move 15,22,0"}},
          {{InputEvent::Up(Mouse, {30, 40})}, {"ended 30,40,0"}},
          {{}, {}}}},
        {"mouse click within one frame",
         true,
         {{{InputEvent::Down(Mouse, {10, 20}), InputEvent::Up(Mouse, {10, 20})}, {"begin 10,20,0"}},
          {{}, {"ended 10,20,0"}},
          {{}, {}}}},
        {"desktop ignores hovering and fingers",
         true,
         {{{InputEvent::Move(Mouse, {5, 5})}, {}}, {{InputEvent::Down(Finger, {5, 5})}, {}}, {{}, {}}}},
        {"finger down, still, dragged, lifted elsewhere",
         false,
         {{{InputEvent::Down(Finger, {10, 20})}, {"begin 10,20,0"}},
          {{}, {"stayed 10,20,0"}},
          {{InputEvent::Move(Finger, {15, 22})}, {"move 15,22,0"}},
          {{InputEvent::Up(Finger, {30, 40})}, {"ended 30,40,0"}},
          {{}, {}}}},
        {"finger canceled",
         false,
         {{{InputEvent::Down(Finger, {10, 20})}, {"begin 10,20,0"}},
          {{InputEvent::Cancel(Finger, {12, 20})}, {"canceled 12,20,0"}},
          {{}, {}}}},
        {"device ignores the mouse", false, {{{InputEvent::Down(Mouse, {5, 5})}, {}}, {{}, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(c.desktop);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(Frame(c.steps[i].events), c.steps[i].raised);
        }
    }
}

TEST_F(TouchFixture, DeltaIsTheMoveSinceTheLastFrameAndZeroOtherwise) {
    Restart(false);
    Frame({Down({10, 20})});
    Frame({Move({13, 24})});
    EXPECT_EQ(touch->deltaPos, glm::vec3(3, 4, 0));
    // With no event the finger reads Stationary, and the delta must fall back to zero instead of
    // keeping the (3, 4) of the frame before.
    Frame();
    EXPECT_EQ(touch->info, TouchInfo::Stationary);
    EXPECT_EQ(touch->deltaPos, glm::vec3(0));
}

// Covering is decided by where the touch begins: pressed on the button and dragged to (10, 10), it
// stays silent through its move, hold and lift.
TEST_F(TouchFixture, ATouchBegunOverTheInterfaceRaisesNothingEvenOffIt) {
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "device");
        Restart(desktop);
        // Long frames: a hidden touch held still must not become a long touch either.
        EXPECT_EQ(Frame({Down(onButton)}, 0.5f), Lines{});
        EXPECT_EQ(Frame({Move({10, 10})}, 0.5f), Lines{});
        EXPECT_EQ(touch->touchPos, glm::vec3(10, 10, 0)); // still read while hidden
        EXPECT_EQ(Frame({}, 0.5f), Lines{});
        EXPECT_EQ(Frame({Up({10, 10})}, 0.5f), Lines{});
        EXPECT_EQ(Frame(), Lines{});
        // The next touch is judged afresh.
        EXPECT_EQ(Frame({Down({10, 10})}), Lines{"begin 10,10,0"});
    }
}

TEST_F(TouchFixture, DisabledTouchRaisesNothingAndFreezesTheDoubleTapWindow) {
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "device");
        Restart(desktop);
        Frame({Down({10, 10})}); // opens the window
        Frame({Up({10, 10})});
        // Touch is switched through the game event, as other systems would do it, so the test also
        // covers the subscription behind isEnabled.
        master->gameEvent->onEnableTounch.Invoke(false);
        EXPECT_FALSE(touch->isEnabled);
        // Four frames of one second pass while touch is off; had they counted, the window would be
        // long over. The press and lift made meanwhile must not count as a tap either.
        EXPECT_EQ(Frame({Down({20, 20})}, 1.0f), Lines{});
        EXPECT_EQ(Frame({Move({40, 20})}, 1.0f), Lines{});
        EXPECT_EQ(Frame({Up({40, 20})}, 1.0f), Lines{});
        EXPECT_EQ(Frame({}, 1.0f), Lines{});
        master->gameEvent->onEnableTounch.Invoke(true);
        // Two sixtieths counted since the first tap, however long touch was off.
        EXPECT_EQ(Frame({Down({10, 10})}), (Lines{"begin 10,10,0", "double 10,10,0"}));
    }
}

TEST_F(TouchFixture, DoubleTapWindowCountsTheFramesAfterTheFirstTap) {
    struct Case {
        float dt;
        int idleFrames; // between the first lift and the second tap
        bool doubles;
    };
    // The window sums the lift frame, the idle frames and the second tap's own frame.
    const Case cases[] = {
        {0.125f, 0, true},   // 0.25 s
        {0.125f, 1, false},  // 0.375 s
        {0.0625f, 2, true},  // 0.25 s
        {0.0625f, 3, false}, // 0.3125 s
        {0.16f, 0, false},   // 0.32 s
    };
    for (bool desktop : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(desktop ? "desktop" : "device") + " dt " + std::to_string(c.dt) +
                         " idle " + std::to_string(c.idleFrames));
            Restart(desktop);
            // This frame's own dt is not part of the sum. If it were, the first row would reach
            // 0.375 s, the same as the second row, and could not double.
            Frame({Down({10, 10})}, c.dt);
            Frame({Up({10, 10})}, c.dt);
            for (int i = 0; i < c.idleFrames; ++i)
                Frame({}, c.dt);
            // The begin is raised either way, and the double follows it in the same frame at the
            // second tap's position. The taps lie about 36 px apart, so the distance between them
            // does not matter here.
            const Lines expected =
                c.doubles ? Lines{"begin 30,40,0", "double 30,40,0"} : Lines{"begin 30,40,0"};
            EXPECT_EQ(Frame({Down({30, 40})}, c.dt), expected);
        }
}

TEST_F(TouchFixture, ATapThatCompletesADoubleTapOpensNoNewWindow) {
    // Doubles are taps / 2 rounded down: tap 2 closes the window that tap 1 opened, tap 3 opens a
    // new one and tap 4 closes that.
    const std::pair<int, int> tapsToDoubles[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    for (auto [taps, doubles] : tapsToDoubles) {
        SCOPED_TRACE(std::to_string(taps) + " taps");
        Restart(false);
        int begins = 0, seen = 0;
        for (int t = 0; t < taps; ++t) {
            // A braced list is evaluated left to right, so the press frame runs before the lift
            // frame. Successive taps are two frames of 1/60 s apart, well inside the window.
            for (const Lines& frame : {Frame({Down({10, 10})}), Frame({Up({10, 10})})})
                for (const std::string& line : frame) {
                    begins += line.starts_with("begin");
                    seen += line.starts_with("double");
                }
        }
        EXPECT_EQ(begins, taps);
        EXPECT_EQ(seen, doubles);
    }
}

// Movement is judged from frame to frame, not from the start: strides of 2 px have drifted 14 px
// when the long touch comes at index 6. A step of (2.4, 2.4) is about 3.39 px long and ends the
// candidate, and the 17 still frames after it (2.125 s) do not start another. With steps of
// exactly 3 px the first seven frames add nothing, so the seven still ones make up 0.875 s at
// index 13.
TEST_F(TouchFixture, LongTouchNeedsMoreThanTheHoldTimeWithSmallMoves) {
    struct Case {
        const char* name;
        bool desktop;
        std::vector<glm::vec2> held; // the position in each frame after the begin at (100, 100)
        int longAt;                  // index into held of the one long touch, -1 for none
    };
    // Gives n frames at one position, by default the place of the begin.
    auto still = [](int n, glm::vec2 p = {100, 100}) { return std::vector<glm::vec2>(size_t(n), p); };
    auto join = [](std::vector<glm::vec2> a, const std::vector<glm::vec2>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Starts one step away from (100, 100), since the begin frame has already used that point:
    // three steps of (2, 0) give x = 102, 104, 106.
    auto stride = [](int n, glm::vec2 step) {
        std::vector<glm::vec2> out;
        for (int i = 1; i <= n; ++i)
            out.push_back(glm::vec2(100, 100) + step * float(i));
        return out;
    };
    // Frames of 0.125 s: six held frames make 0.75 s (not enough), seven make 0.875 s.
    const std::vector<Case> cases = {
        {"held 0.75 s", false, still(6), -1},
        {"held 0.875 s", false, still(7), 6},
        {"held long gives one", false, still(20), 6},
        {"mouse held still", true, still(20), 6},
        {"moves under 3 px count as still", false, stride(10, {2, 0}), 6},
        {"mouse moves under 3 px", true, stride(10, {0, 2.5f}), 6},
        {"one move over 3 px ends the candidate", false,
         join(join(still(2), stride(1, {3.5f, 0})), still(17, {103.5f, 100})), -1},
        {"the move's length counts, not its axes", false,
         join(stride(1, {2.4f, 2.4f}), still(17, {102.4f, 102.4f})), -1},
        {"moves of exactly 3 px keep it without adding", false, join(stride(7, {3, 0}), still(7, {121, 100})),
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(c.desktop);
        // The begin frame's 0.125 s does not count towards the hold; otherwise six held frames
        // would already reach 0.875 s and the first case would fail.
        EXPECT_EQ(Frame({Down({100, 100})}, 0.125f).size(), 1u);
        int longs = 0;
        for (size_t i = 0; i < c.held.size(); ++i) {
            // A Move is queued even for a still frame. Its position is then unchanged, so it is a
            // move of length 0 and counts as still.
            const Lines raised = Frame({Move(c.held[i])}, 0.125f);
            const long n = std::count_if(raised.begin(), raised.end(),
                                         [](const std::string& l) { return l.starts_with("long"); });
            longs += int(n);
            if (int(i) == c.longAt) {
                // After the phase event, at this frame's position.
                ASSERT_EQ(raised.size(), 2u) << "frame " << i;
                EXPECT_EQ(raised[1], "long " + Text(glm::vec3(c.held[i], 0)));
            } else {
                EXPECT_EQ(n, 0) << "frame " << i;
            }
        }
        // The lift raises its one phase line and no late long touch.
        EXPECT_EQ(Frame({Up(c.held.back())}, 0.125f).size(), 1u);
        EXPECT_EQ(longs, c.longAt < 0 ? 0 : 1);
    }
}

TEST_F(TouchFixture, LiftingBeforeTheHoldTimeEndsTheCandidate) {
    Restart(false);
    Frame({Down({10, 10})}, 0.5f);
    Frame({Up({10, 10})}, 0.5f);
    // Idle frames with no touch add nothing either.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Frame({}, 0.5f), Lines{});
    // The idle frames add up to 2 s, far over the hold time, so a candidate left open by the lift
    // would have raised a long touch above.
    EXPECT_FALSE(touch->isLongTouchCheck);
}

TEST_F(TouchFixture, PinchDeltaFollowsTheFingersDistanceWithTwoFingersOnly) {
    Restart(false);
    Frame({InputEvent::Down(0, {100, 100}), InputEvent::Down(1, {200, 100})});
    // A pinch needs an earlier distance to compare with, and two fingers that have just gone down
    // have none.
    EXPECT_EQ(touch->PinchDelta, 0.0f); // both Began
    Frame({InputEvent::Move(1, {250, 100})});
    // The distance grows from 100 to 150, so the delta is +50.
    EXPECT_EQ(touch->PinchDelta, 50.0f); // spread
    Frame();
    EXPECT_EQ(touch->PinchDelta, 0.0f);
    Frame({InputEvent::Move(0, {120, 100})});
    // The distance shrinks from 150 to 130.
    EXPECT_EQ(touch->PinchDelta, -20.0f); // closed

    // A third finger: touch 0 is still classified, but no pinch is measured.
    EXPECT_EQ(Frame({InputEvent::Down(2, {300, 300}), InputEvent::Move(0, {110, 100})}),
              Lines{"move 110,100,0"});
    // Fingers 0 and 1 closed from 130 to 140 minus nothing measured: the change in their distance
    // is ignored while a third finger is down.
    EXPECT_EQ(touch->PinchDelta, 0.0f);
    Frame({InputEvent::Move(1, {400, 100})});
    EXPECT_EQ(touch->PinchDelta, 0.0f);
}

TEST_F(TouchFixture, AFailingCoveringQueryIsLoggedAndLetsTheTouchThrough) {
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "device");
        Restart(desktop);
        // Without a current event system the covering query fails. The pointer is static, so it is
        // put back before the checks, where a failing ASSERT would return early.
        platform::EventSystem* events = platform::EventSystem::current;
        platform::EventSystem::current = nullptr;
        // This local hides the fixture's `log`, but Frame still fills and returns the member, so
        // event lines and log lines stay apart.
        platform::LogCapture log;
        const Lines began = Frame({Down(onButton)});
        const Lines moved = Frame({Move({10, 10})});
        platform::EventSystem::current = events;

        EXPECT_EQ(began, Lines{"begin 250,480,0"});
        EXPECT_EQ(moved, Lines{"move 10,10,0"});
        Lines lines;
        for (const platform::LogLine& line : log.Lines()) {
            EXPECT_EQ(line.level, platform::LogLevel::Error) << line.text;
            lines.push_back(line.text);
        }
        ASSERT_EQ(lines.size(), 2u); // asked once, at the begin
        // The message names the pointer that was asked about: the mouse id on desktop, 0 on a
        // device.
        EXPECT_NE(lines[0].find("pointer " + std::to_string(pointer)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("failed"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "カバーオブジェクトを検知しない扱いでエラーハンドルします。");
    }
}

namespace {

// Redeclares the two ray helpers as public, so that a test can call them from outside a derived
// system.
class RayTouchSystem : public TouchSystem {
public:
    using TouchSystem::getHitInfo;
    using TouchSystem::isHit;
};

} // namespace

TEST_F(TouchFixture, DerivedSystemsRayCastThroughTheMainCamera) {
    // This instance is never given to the master system; the helpers need only the camera and the
    // colliders.
    RayTouchSystem rays;
    const glm::vec3 centre(270, 480, 0);
    platform::RaycastHit hit;
    EXPECT_FALSE(rays.isHit(centre, hit)); // no camera yet
    // A miss pairs false with a null object. The extra parentheses keep the comma in the template
    // arguments from splitting the macro's arguments.
    EXPECT_EQ(rays.getHitInfo(centre), (std::pair<bool, platform::SceneObject*>(false, nullptr)));

    scene.CreateObject("Main Camera")->AddBehaviour<platform::Camera>(); // at the origin, looking +z
    platform::SceneObject* box = scene.CreateObject("Box");
    box->transform.localPosition = {0, 0, 10};
    box->AddBehaviour<platform::BoxCollider>();

    EXPECT_EQ(rays.getHitInfo(centre), (std::pair<bool, platform::SceneObject*>(true, box)));
    // The last argument limits the ray's length: 20 reaches the face 9.2 away, while 5 below stops
    // short of it.
    EXPECT_TRUE(rays.isHit(centre, hit, 20.0f));
    EXPECT_NEAR(hit.distance, 9.2f, 1e-3f); // from the near plane (0.3) to the face at 9.5
    EXPECT_FALSE(rays.isHit(centre, hit, 5.0f));
    // A ray through the screen's corner passes beside the box.
    EXPECT_EQ(rays.getHitInfo({5, 5, 0}).second, nullptr);
}
