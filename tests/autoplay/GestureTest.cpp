/*
 * Checks the timed input events that Gesture builds for a tap and a drag: their order, positions
 * and the frame gaps between them.
 */
#include "autoplay/Gesture.h"

#include <gtest/gtest.h>

namespace {

using Type = platform::InputEvent::Type;

TEST(Gesture, ATapGoesDownAndUpAtOnePlaceSomeFramesApart) {
    const Gesture g = Gesture::Tap(-1, {5, 6});
    ASSERT_EQ(g.steps.size(), 2u);
    EXPECT_EQ(g.steps[0].event.type, Type::PointerDown);
    EXPECT_EQ(g.steps[1].event.type, Type::PointerUp);
    // Press and lift must not share a frame or fall on neighbouring ones.
    EXPECT_GE(g.steps[1].frame - g.steps[0].frame, 2);
    EXPECT_EQ(g.steps[1].event.position, glm::vec2(5, 6));
    EXPECT_EQ(g.steps[1].event.pointerId, -1);
}

TEST(Gesture, ADragMovesInSmallStepsOneAFrameAndLiftsAtTheEnd) {
    const Gesture g = Gesture::Drag(0, {0, 0}, {120, -60}, 6);
    // One press, six moves and one lift.
    ASSERT_EQ(g.steps.size(), 8u);
    EXPECT_EQ(g.steps.front().event.type, Type::PointerDown);
    EXPECT_EQ(g.steps.front().event.position, glm::vec2(0, 0));
    for (size_t i = 1; i + 1 < g.steps.size(); ++i) {
        EXPECT_EQ(g.steps[i].event.type, Type::PointerMove);
        // The first move waits three frames after the press; later ones follow frame by frame.
        EXPECT_EQ(g.steps[i].frame, g.steps[i - 1].frame + (i == 1 ? 3 : 1));
        // Each move covers (120, -60) / 6 = (20, -10), a distance of sqrt(500), about 22.36.
        EXPECT_NEAR(glm::distance(g.steps[i].event.position, g.steps[i - 1].event.position), 22.36f, 0.01f);
    }
    EXPECT_EQ(g.steps.back().event.type, Type::PointerUp);
    EXPECT_EQ(g.steps.back().event.position, glm::vec2(120, -60));
    EXPECT_GT(g.steps.back().frame, g.steps[g.steps.size() - 2].frame + 1);
    // Frames count from 0, so the length is the last frame plus one.
    EXPECT_EQ(g.Length(), g.steps.back().frame + 1);
}

} // namespace
