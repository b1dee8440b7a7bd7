/*
 * Checks that pointer and key input can be written as text and fed back frame by frame with the
 * same result. Parser tests cover the accepted forms and the messages for bad lines. The main test
 * runs a script through the recorder live, replays the text and compares a snapshot of the input
 * state per frame. A live frame goes queue, begin, record; a replayed one goes feed, begin. Input
 * is static state that the tests share, so the fixture resets it before and after.
 */
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/ReplaySource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

class InputReplay : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// Gives a marker text when nothing is thrown, so a line wrongly accepted shows up as a mismatch.
std::string ParseError(const std::string& text) {
    try {
        ReplaySource::Parse(text, "replay.txt");
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "(no error)";
}

// Everything a frame's input state shows, as text.
std::string Snapshot() {
    std::ostringstream s;
    for (int i = 0; i < Input::touchCount; ++i) {
        const Touch& t = Input::GetTouch(i);
        s << "touch " << t.fingerId << " " << static_cast<int>(t.phase) << " " << t.position.x << ","
          << t.position.y << " d" << t.deltaPosition.x << "," << t.deltaPosition.y << "; ";
    }
    // The three digits stand for down, held and up: 010 is a button held since an earlier frame.
    s << "mouse " << Input::GetMouseButtonDown(0) << Input::GetMouseButton(0) << Input::GetMouseButtonUp(0)
      << " " << Input::mousePosition.x << "," << Input::mousePosition.y << "; ";
    for (const char* k : {"space", "left shift", "r"})
        s << k << " " << Input::GetKeyDown(k) << Input::GetKey(k) << Input::GetKeyUp(k) << "; ";
    return s.str();
}

// Live input for touch 0 and keys over a few frames, with taps inside one frame, several moves
// per frame, hovering, odd float positions and multi-word key names.
std::vector<std::vector<InputEvent>> LiveScript(int touch0) {
    using E = InputEvent;
    // One entry per frame. The first two come before the recorder starts, so the third is frame 0
    // and the last keys, in the eighth, fall in frame 5. A third has no exact float, so the
    // recorder must write enough digits to give the same value back.
    return {
        {E::Move(touch0, {10.25f, 20.5f})},
        {},
        {E::Down(touch0, {11, 21}), E::Key("Space", true)},
        {E::Move(touch0, {12.1f, 22}), E::Move(touch0, {13.3f, 23}), E::Key("Left Shift", true)},
        {E::Move(touch0, {13.3f, 23}), E::Key("Space", false)},
        {E::Up(touch0, {14, 24}), E::Down(touch0, {1.0f / 3.0f, 2}), E::Up(touch0, {5, 6})},
        {},
        {E::Key("r", true), E::Key("r", false), E::Key("left shift", false)},
        {},
        {},
    };
}

// Runs the script live with a recorder; the recorder starts after two frames of "start-up".
std::vector<std::string> RecordLive(int touch0, std::ostream& out) {
    InputRecorder recorder(out);
    std::vector<std::string> states;
    auto script = LiveScript(touch0);
    for (size_t f = 0; f < script.size(); ++f) {
        if (f == 2) recorder.Start();
        for (auto& e : script[f])
            Input::Queue(e);
        Input::BeginFrame();
        // Runs after BeginFrame, so that it records the frame whose state the snapshot shows.
        recorder.RecordFrame();
        if (f >= 2) states.push_back(Snapshot());
    }
    recorder.Finish();
    return states;
}

std::vector<std::string> Replay(ReplaySource& replay, size_t frames) {
    std::vector<std::string> states;
    replay.Start();
    for (size_t f = 0; f < frames; ++f) {
        // Has to come before BeginFrame, which turns the fed events into this frame's state.
        replay.FeedFrame();
        Input::BeginFrame();
        states.push_back(Snapshot());
    }
    return states;
}

} // namespace

TEST_F(InputReplay, ParsesEventsCommentsAndKeyNames) {
    // Covers a comment after an event, a blank line, leading spaces, a carriage return, an
    // exponent, a key name of two words and a last line with no newline.
    auto r = ReplaySource::Parse("# a tap\n"
                                 "0 down 10 20   # finger down\n"
                                 "\n"
                                 "  0 move 10.5 -3\r\n"
                                 "2 up 1e2 20\n"
                                 "2 key left shift down\n"
                                 "5 key Escape up",
                                 "replay.txt");
    const auto& e = r.Entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].frame, 0);
    // Lines count from 1, and comment lines count too.
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[0].event.type, InputEvent::Type::PointerDown);
    EXPECT_EQ(e[0].event.position, glm::vec2(10, 20));
    EXPECT_EQ(e[1].event.position, glm::vec2(10.5f, -3));
    EXPECT_EQ(e[2].event.type, InputEvent::Type::PointerUp);
    EXPECT_EQ(e[2].event.position, glm::vec2(100, 20));
    EXPECT_EQ(e[3].event.type, InputEvent::Type::KeyDown);
    EXPECT_EQ(e[3].event.key, "left shift");
    EXPECT_EQ(e[4].event.type, InputEvent::Type::KeyUp);
    EXPECT_EQ(r.LastFrame(), 5);

    EXPECT_EQ(ReplaySource::Parse("# nothing\n\n", "empty.txt").LastFrame(), -1);
}

TEST_F(InputReplay, BadLinesNameTheFileAndLine) {
    const std::string shape = "expected '<frame> down|move|up <x> <y>' or '<frame> key <name> down|up'";
    struct Case {
        const char* text;
        std::string message;
    };
    // The message gives the number of the bad line, counting blank and comment lines.
    // 99999999999999999999 is past what 64 bits hold, and 1e99 is past the largest float, about
    // 3.4e38.
    const std::vector<Case> cases = {
        {"0 down 1 2\n7 tap 1 2\n", "replay.txt:2: " + shape},
        {"0 down 1\n", "replay.txt:1: " + shape},
        {"0 down 1 2 3\n", "replay.txt:1: " + shape},
        {"0 key down\n", "replay.txt:1: " + shape},
        {"0 key space pressed\n", "replay.txt:1: " + shape},
        {"down 1 2\n", "replay.txt:1: " + shape},
        {"x down 1 2\n", "replay.txt:1: expected a frame number (a whole number from 0), found 'x'"},
        {"-1 down 1 2\n", "replay.txt:1: expected a frame number (a whole number from 0), found '-1'"},
        {"1.5 up 1 2\n", "replay.txt:1: expected a frame number (a whole number from 0), found '1.5'"},
        {"99999999999999999999 up 1 2\n",
         "replay.txt:1: expected a frame number (a whole number from 0), found '99999999999999999999'"},
        {"\n\n0 move 1 abc\n", "replay.txt:3: expected a number for y, found 'abc'"},
        {"0 move nan 1\n", "replay.txt:1: expected a number for x, found 'nan'"},
        {"0 move 1e99 1\n", "replay.txt:1: expected a number for x, found '1e99'"},
        {"5 down 1 2\n# later\n3 up 1 2\n",
         "replay.txt:3: frame 3 comes after frame 5; frames must not decrease"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ParseError(c.text), c.message) << c.text;

    const support::TempFolder tmp{"replay"};
    const std::string missing = (tmp / "no-such-replay.txt").string();
    try {
        ReplaySource::Load(missing);
        ADD_FAILURE() << "no error";
    } catch (const ReplayError& e) {
        EXPECT_EQ(std::string(e.what()), missing + ": cannot open the replay file");
    }
    // A folder has to be refused as well, though on Linux opening one for reading can succeed.
    EXPECT_THROW(ReplaySource::Load(tmp.Path().string()), ReplayError);
}

TEST_F(InputReplay, FeedsFramesFromStartToTouchZero) {
    auto r = ReplaySource::Parse("0 down 5 6\n2 up 7 8\n2 key r down\n", "r.txt");
    r.FeedFrame(); // not started: start-up frames feed nothing
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));

    // From here each FeedFrame call moves on one frame, beginning with frame 0.
    r.Start();
    r.FeedFrame();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition, glm::vec3(5, 6, 0));
    // The mouse stands in for touch 0, so no touch is reported.
    EXPECT_EQ(Input::touchCount, 0);
    // Frame 1 has no events, yet it takes a call of its own.
    r.FeedFrame();
    Input::BeginFrame();
    EXPECT_FALSE(r.Finished());
    r.FeedFrame();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyDown("r"));
    EXPECT_TRUE(r.Finished());

    // Without the mouse standing in, touch 0 is finger 0.
    Input::Reset();
    Input::mouseStandsInForTouch = false;
    // Starting again goes back to frame 0, so one parsed replay can run twice.
    r.Start();
    r.FeedFrame();
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount, 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(5, 6));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputReplay, RecordThenReplayGivesTheSameInputEveryFrame) {
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse as touch 0" : "finger 0");
        Input::Reset();
        Input::mouseStandsInForTouch = mouse;
        std::ostringstream text;
        // Touch 0 is the mouse in one round and finger 0 in the other, and each must replay as it
        // was recorded.
        const auto live = RecordLive(mouse ? InputEvent::mousePointer : 0, text);

        Input::Reset();
        Input::mouseStandsInForTouch = mouse;
        auto replay = ReplaySource::Parse(text.str(), "recorded.txt");
        EXPECT_EQ(replay.LastFrame(), 5); // frames numbered from the recorder's Start
        EXPECT_EQ(Replay(replay, live.size()), live) << text.str();
    }
}

TEST_F(InputReplay, RecorderWritesAFileThatLoadsBack) {
    const support::TempFolder tmp{"record"};
    const std::string path = (tmp / "record.txt").string();
    {
        InputRecorder recorder(path);
        recorder.Start();
        Input::Queue(InputEvent::Down(InputEvent::mousePointer, {1, 2}));
        Input::Queue(InputEvent::Down(4, {9, 9}));       // another finger: not touch 0, not written
        Input::Queue(InputEvent::Key("Keypad #", true)); // its line would read as a comment
        Input::BeginFrame();
        recorder.RecordFrame();
        // A frame without events writes no line but still counts, so the cancel lands in frame 2.
        Input::BeginFrame();
        recorder.RecordFrame();
        // The format has no word for cancel, so it is written as an up.
        Input::Queue(InputEvent::Cancel(InputEvent::mousePointer, {3, 4}));
        Input::BeginFrame();
        recorder.RecordFrame();
        // Finish and the end of the block come before the file is read, so the text is complete by
        // then.
        recorder.Finish();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Skips the header line, which is checked only for its leading #.
    EXPECT_EQ(text.str().substr(text.str().find('\n') + 1), "0 down 1 2\n2 up 3 4\n");
    EXPECT_EQ(text.str()[0], '#');
    EXPECT_EQ(ReplaySource::Load(path).Entries().size(), 2u);

    // The folder doesn't exist, so the constructor must throw and not lose the recording silently.
    EXPECT_THROW(InputRecorder("/nonexistent-dir/x/rec.txt"), std::runtime_error);
}
