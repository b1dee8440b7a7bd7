/*
 * Checks the static touch reader on its own: events are queued, one input frame is begun and the
 * readings are compared, without updating the master system. The last test runs whole frames
 * instead, so that the touch system does the asking. The readings are shared static state, so each
 * test starts with Restart, which resets them and picks the device or the desktop path.
 */
#include "TouchFixture.h"

using Utils = MultiPlatformTouchUtils;

namespace {

void ReadFrame(std::vector<InputEvent> events = {}) {
    for (auto& e : events)
        Input::Queue(e);
    Input::BeginFrame();
}

} // namespace

TEST_F(TouchFixture, DeviceReadsTouchesRawOrBehindTheInterfaceCheck) {
    Restart(false);
    ReadFrame({InputEvent::Down(0, onButton)});
    EXPECT_EQ(Utils::touchCount(), 1);
    EXPECT_EQ(Utils::GetTouch(0), TouchInfo::Began);
    EXPECT_EQ(Utils::GetTouchWithGUI(0), TouchInfo::None);
    EXPECT_TRUE(Utils::isObjCovering);
    EXPECT_EQ(Utils::GetTouchPosition(0), glm::vec3(onButton, 0));
    EXPECT_EQ(Utils::TouchPosition, glm::vec3(onButton, 0));
    EXPECT_EQ(Utils::GetTouch(1), TouchInfo::None);
    EXPECT_EQ(Utils::GetTouchWithGUI(-1), TouchInfo::None);
    EXPECT_EQ(Utils::GetTouchPosition(1), glm::vec3(0));

    // The lift is off the button, yet the guarded reading stays None: covering is settled when the
    // finger goes down and holds until it lifts.
    ReadFrame({InputEvent::Up(0, {5, 5})});
    EXPECT_EQ(Utils::GetTouch(0), TouchInfo::Ended);
    EXPECT_EQ(Utils::GetTouchWithGUI(0), TouchInfo::None);
    EXPECT_EQ(Utils::GetTouchPosition(0), glm::vec3(5, 5, 0));
    ReadFrame();
    EXPECT_EQ(Utils::touchCount(), 0);
    EXPECT_EQ(Utils::GetTouchPosition(0), glm::vec3(0));
    EXPECT_EQ(Utils::TouchPosition, glm::vec3(5, 5, 0)); // the last real touch
}

TEST_F(TouchFixture, DesktopMouseIsTouchZeroWhateverTheIndex) {
    Restart(true);
    ReadFrame({InputEvent::Move(InputEvent::mousePointer, {7, 8})});
    EXPECT_EQ(Utils::touchCount(), 0);
    EXPECT_EQ(Utils::GetTouch(0), TouchInfo::None);
    EXPECT_EQ(Utils::GetTouchPosition(0), glm::vec3(0));

    ReadFrame({InputEvent::Down(InputEvent::mousePointer, {10, 20})});
    EXPECT_EQ(Utils::touchCount(), 1);
    // Index 3 is beyond touchCount, but on desktop it still answers for the mouse.
    EXPECT_EQ(Utils::GetTouch(3), TouchInfo::Began);
    EXPECT_EQ(Utils::GetTouchPosition(3), glm::vec3(10, 20, 0));
    ReadFrame({InputEvent::Up(InputEvent::mousePointer, {30, 40})});
    // The lift frame still counts as a touch, so its Ended phase can be read before the count
    // falls to 0.
    EXPECT_EQ(Utils::touchCount(), 1);
    EXPECT_EQ(Utils::GetTouchWithGUI(0), TouchInfo::Ended);
    EXPECT_EQ(Utils::GetTouchPosition(0), glm::vec3(30, 40, 0));
    ReadFrame();
    EXPECT_EQ(Utils::touchCount(), 0);
    EXPECT_EQ(Utils::PreviousPosition, glm::vec3(30, 40, 0));
}

// Finger ids are not list indices once an older finger has lifted: the check must ask about the
// finger that began, not whichever finger sits at its index.
TEST_F(TouchFixture, CoveringIsAskedForTheFingerThatBegan) {
    Restart(false);
    Frame({InputEvent::Down(0, {10, 10}), InputEvent::Down(1, {20, 20})});
    Frame({InputEvent::Up(0, {10, 10})});
    // An empty frame drops the lifted touch, which frees id 0 for the next press.
    Frame();
    Frame({InputEvent::Down(5, onButton)}); // takes id 0 but is listed second
    ASSERT_EQ(Input::touchCount, 2);
    ASSERT_EQ(Input::GetTouch(1).fingerId, 0);
    ASSERT_EQ(Input::GetTouch(1).phase, platform::TouchPhase::Began);
    EXPECT_TRUE(Utils::isObjCovering);
    EXPECT_EQ(touch->info2, TouchInfo::None);
}
