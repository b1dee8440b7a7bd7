/*
 * Checks how queued pointer and key events become per-frame input state. Each test queues events
 * with Input::Queue, applies them with Input::BeginFrame and then reads touches, mouse buttons or
 * keys back from Input. Touch scripts are tables with one row per frame, played in order by
 * RunTable, so a row depends on the rows before it.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace platform;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Input's state is static and outlives a test, so a finger or key left down would show up in
    // the next one.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// One frame of a touch script. When touchCount is 0 the other expectations are not compared, so
// such a row can be written as {{}, 0}.
struct Expect {
    std::vector<InputEvent> events; // queued before the frame
    int touchCount;
    TouchPhase phase = TouchPhase::Began; // of touch 0, when touchCount > 0
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
};

void RunTable(const std::vector<Expect>& frames) {
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        for (auto& e : frames[f].events)
            Input::Queue(e);
        // An empty row still advances a frame; that is how Stationary and the removal after Ended
        // are reached.
        Input::BeginFrame();
        // ASSERT, so that a wrong count leaves RunTable before touch 0 is read.
        ASSERT_EQ(Input::touchCount, frames[f].touchCount);
        if (frames[f].touchCount == 0) continue;
        const Touch& t = Input::GetTouch(0);
        EXPECT_EQ(t.phase, frames[f].phase);
        EXPECT_EQ(t.position, frames[f].position);
        EXPECT_EQ(t.deltaPosition, frames[f].delta);
    }
}

using E = InputEvent;
using P = TouchPhase;

} // namespace

// Moves within a frame merge: (10,10) through (12,11) to (15,12) gives one Moved with delta (5,2),
// measured from the previous frame.
TEST_F(InputTest, FingerPhasesFollowDownHoldMoveUp) {
    RunTable({
        {{E::Down(0, {10, 10})}, 1, P::Began, {10, 10}, {0, 0}},
        {{}, 1, P::Stationary, {10, 10}, {0, 0}},
        {{E::Move(0, {12, 11}), E::Move(0, {15, 12})}, 1, P::Moved, {15, 12}, {5, 2}},
        {{E::Move(0, {15, 12})}, 1, P::Stationary, {15, 12}, {0, 0}}, // a move to the same spot
        {{E::Up(0, {20, 12})}, 1, P::Ended, {20, 12}, {5, 0}},
        {{}, 0},
    });
}

// A finger shows one phase change per frame and later changes wait. In the first tap the move is
// folded into Began at (6,5) with delta 0, and the Up follows a frame later at (7,5) with delta
// (1,0).
TEST_F(InputTest, TapsWithinOneFrameAreNeverLost) {
    RunTable({
        {{E::Down(0, {5, 5}), E::Move(0, {6, 5}), E::Up(0, {7, 5})}, 1, P::Began, {6, 5}, {0, 0}},
        {{}, 1, P::Ended, {7, 5}, {1, 0}},
        {{}, 0},
        // Two taps in one frame come out one change per frame, in order.
        {{E::Down(0, {1, 1}), E::Up(0, {1, 1}), E::Down(0, {2, 2}), E::Up(0, {3, 3})},
         1,
         P::Began,
         {1, 1},
         {0, 0}},
        {{}, 1, P::Ended, {1, 1}, {0, 0}},
        {{}, 1, P::Began, {2, 2}, {0, 0}},
        {{}, 1, P::Ended, {3, 3}, {1, 1}},
        {{}, 0},
    });
}

// A canceled touch stays listed for one frame, as an ended one does, so callers can see it end.
TEST_F(InputTest, CancelAndStrayEvents) {
    RunTable({
        {{E::Move(0, {1, 1}), E::Up(0, {1, 1})}, 0}, // a finger that never went down
        {{E::Down(0, {4, 4})}, 1, P::Began, {4, 4}, {0, 0}},
        {{E::Down(0, {6, 4})}, 1, P::Moved, {6, 4}, {2, 0}}, // a second down while held moves it
        {{E::Cancel(0, {6, 4})}, 1, P::Canceled, {6, 4}, {0, 0}},
        {{}, 0},
    });
}

TEST_F(InputTest, FingersAreListedOldestFirstWithSmallIds) {
    Input::Queue(E::Down(7001, {1, 1}));
    Input::Queue(E::Down(7002, {2, 2}));
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount, 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

    Input::Queue(E::Up(7001, {1, 1}));
    // This frame still lists the lifted finger as Ended; the next BeginFrame removes it and so
    // frees id 0.
    Input::BeginFrame();
    Input::Queue(E::Down(7003, {3, 3})); // takes the free id 0, listed after the older finger
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount, 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, P::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, P::Began);
    // FindTouch goes by fingerId, not by index: id 0 is the newer finger at index 1.
    ASSERT_NE(Input::FindTouch(0), nullptr);
    EXPECT_EQ(Input::FindTouch(0)->position, glm::vec2(3, 3));
    EXPECT_EQ(Input::FindTouch(5), nullptr);
    EXPECT_THROW(Input::GetTouch(2), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
}

TEST_F(InputTest, MouseButtonEdges) {
    // down and up are edges lasting one frame, held is the level: a press frame has down and held,
    // a release frame only up.
    struct Row {
        std::vector<InputEvent> events;
        bool down, held, up;
        glm::vec2 position;
    };
    const int m = E::mousePointer;
    const std::vector<Row> rows = {
        {{E::Move(m, {3, 4})}, false, false, false, {3, 4}}, // hovering moves the pointer
        {{E::Down(m, {5, 5})}, true, true, false, {5, 5}},
        {{E::Move(m, {6, 5})}, false, true, false, {6, 5}},
        {{}, false, true, false, {6, 5}},
        {{E::Up(m, {7, 5})}, false, false, true, {7, 5}},
        {{}, false, false, false, {7, 5}},
        // A click within one frame: down now, up in the next frame.
        {{E::Down(m, {1, 1}), E::Up(m, {2, 2})}, true, true, false, {1, 1}},
        {{}, false, false, true, {2, 2}},
        {{E::Up(m, {9, 9})}, false, false, false, {9, 9}}, // an up while released only moves
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // In the one-frame click the position waits together with the delayed up: (1,1) first,
        // (2,2) a frame later.
        for (auto& e : rows[i].events)
            Input::Queue(e);
        Input::BeginFrame();
        EXPECT_EQ(Input::GetMouseButtonDown(0), rows[i].down);
        EXPECT_EQ(Input::GetMouseButton(0), rows[i].held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), rows[i].up);
        EXPECT_EQ(Input::mousePosition, glm::vec3(rows[i].position, 0.0f));
        EXPECT_FALSE(Input::GetMouseButton(1));
        EXPECT_EQ(Input::touchCount, 0); // the mouse is not a finger
    }
}

TEST_F(InputTest, KeyEdgesIgnoreCaseAndKeepQuickPresses) {
    Input::Queue(E::Key("Space", true));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("SPACE"));
    EXPECT_FALSE(Input::GetKeyUp("space"));

    Input::Queue(E::Key("space", true)); // key repeat: no new edge
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("space"));

    // The release of space is not delayed by r. Only r's own press and release are split over two
    // frames.
    Input::Queue(E::Key("space", false));
    Input::Queue(E::Key("r", true));
    Input::Queue(E::Key("r", false));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_TRUE(Input::GetKeyDown("r"));

    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp("r"));
    EXPECT_FALSE(Input::GetKey("r"));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp("r"));
    EXPECT_FALSE(Input::GetKey("escape"));
}
