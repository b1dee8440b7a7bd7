/*
 * Pushes hand-made SDL events onto SDL's own queue and checks what Input reports once a frame has
 * taken them in. The fixture's helpers fill in one event each and push it; Pump then has the
 * window drain the queue and lets Input::BeginFrame turn the result into that frame's state.
 * Expectations therefore hold only after a Pump, and a press, a hold and a release each need a
 * frame of their own. Input is shared by the whole process, so each test starts from a reset.
 */
#include "WindowFixture.h"

#include "platform/android/AndroidBridge.h"

#include <SDL2/SDL.h>

using namespace platform;

namespace {

class SdlEvents : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!window) return;
        // Under X the new window sends its own events (the pointer entering it); let them pass.
        for (int i = 0; i < 20; ++i) {
            window->PumpEvents();
            SDL_Delay(10);
        }
        // Must follow the pumping: a reset before it would leave whatever the stray events
        // reported in the first test frame.
        Input::Reset();
    }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Motion and button events keep their fields in different members of the SDL_Event union,
    // hence the two branches. Passing SDL_TOUCH_MOUSEID as `which` marks the event as one SDL made
    // from a touch.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    // Positions are fractions of the window, not pixels. The default touch id only has to differ
    // from SDL_MOUSE_TOUCHID, which marks touches made from the mouse.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    // One frame of the game's input phase.
    void Pump() {
        // A failed ASSERT returns from this helper only, so BeginFrame is skipped but the calling
        // test goes on.
        ASSERT_TRUE(window->PumpEvents());
        Input::BeginFrame();
    }
    glm::vec2 FromWindow(float x, float y) const { return window->Mapping().FromWindow(x, y); }
};

} // namespace

TEST_F(SdlEvents, MouseIsPointerMinusOneInScreenPixels) {
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 40);
    Pump();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition), FromWindow(50, 40));
    // Origin bottom left: window row 40 from the top.
    EXPECT_FLOAT_EQ(Input::mousePosition.y, static_cast<float>(H() - 1 - 40));
    EXPECT_TRUE(Input::mouseStandsInForTouch);

    // No button event this frame: the button must stay held from the frame before.
    Mouse(SDL_MOUSEMOTION, 60, 70);
    Pump();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(glm::vec2(Input::mousePosition), FromWindow(60, 70));

    Mouse(SDL_MOUSEBUTTONUP, 60, 70);
    Pump();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount, 0) << "the mouse is not a finger";
}

TEST_F(SdlEvents, MouseEventsMadeFromTouchesAreIgnored) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    Mouse(SDL_MOUSEMOTION, 20, 20, SDL_TOUCH_MOUSEID);
    Pump();
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Still where the reset left it, so neither event moved the pointer.
    EXPECT_EQ(glm::vec2(Input::mousePosition), glm::vec2(0.0f));
    // And touches made from the mouse.
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    Pump();
    EXPECT_EQ(Input::touchCount, 0);
}

TEST_F(SdlEvents, FingersGetSmallIdsAndPixelPositions) {
    // The id does not fit in 32 bits, so it must be matched at full width when the finger moves
    // and lifts.
    Finger(SDL_FINGERDOWN, 1234567890123LL, 0.25f, 0.75f);
    Pump();
    ASSERT_EQ(Input::touchCount, 1);
    const Touch& first = Input::GetTouch(0);
    EXPECT_EQ(first.fingerId, 0);
    EXPECT_EQ(first.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(first.position.x, 0.25f * static_cast<float>(W()));
    // 0.75 down from the top is 1 - 0.75 = 0.25 up from the bottom.
    EXPECT_FLOAT_EQ(first.position.y, 0.25f * static_cast<float>(H())) << "normalised y runs down";
    EXPECT_FALSE(Input::mouseStandsInForTouch) << "a touch screen is in use";

    Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 1234567890123LL, 0.5f, 0.75f);
    Pump();
    ASSERT_EQ(Input::touchCount, 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

    Finger(SDL_FINGERUP, 1234567890123LL, 0.5f, 0.75f);
    Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f); // never went down
    Pump();
    ASSERT_NE(Input::FindTouch(0), nullptr);
    EXPECT_EQ(Input::FindTouch(0)->phase, TouchPhase::Ended);
    // The lifted finger stays listed for the frame in which it ends, beside finger 99; the motion
    // of 555 adds nothing.
    EXPECT_EQ(Input::touchCount, 2);

    // The freed id goes to the next finger.
    Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f);
    Pump();
    ASSERT_NE(Input::FindTouch(0), nullptr);
    EXPECT_EQ(Input::FindTouch(0)->phase, TouchPhase::Began);

    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    Pump();
    EXPECT_TRUE(Input::mouseStandsInForTouch) << "a real mouse press hands touch 0 back to the mouse";
}

TEST_F(SdlEvents, KeysByLowerCaseNameWithoutRepeats) {
    Key(SDL_KEYDOWN, SDLK_LSHIFT);
    Key(SDL_KEYDOWN, SDLK_s);
    Pump();
    EXPECT_TRUE(Input::GetKeyDown("left shift"));
    EXPECT_TRUE(Input::GetKeyDown("s"));

    // A repeat is neither a new press nor a release, so the key only stays held.
    Key(SDL_KEYDOWN, SDLK_s, true);
    Pump();
    EXPECT_FALSE(Input::GetKeyDown("s"));
    EXPECT_TRUE(Input::GetKey("s"));

    Key(SDL_KEYUP, SDLK_s);
    Pump();
    EXPECT_TRUE(Input::GetKeyUp("s"));
    EXPECT_TRUE(Input::GetKey("left shift"));
}

// Escape and the back key close it too (LeaveKeysTest).
TEST_F(SdlEvents, ClosingTheWindowEndsThePump) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(window->PumpEvents());
    // The queue holds no second quit event, so this answer has to come from what the window
    // remembers.
    EXPECT_FALSE(window->PumpEvents()) << "stays closed";
}

TEST_F(SdlEvents, NoHapticDeviceLeavesTheRumbleHookUnset) {
    if (SDL_NumHaptics() > 0) GTEST_SKIP() << "this machine has a haptic device";
    EXPECT_FALSE(static_cast<bool>(DesktopAndroidBridge::rumble));
}
