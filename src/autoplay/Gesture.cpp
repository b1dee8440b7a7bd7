/*
 * Lays out a tap or a drag as pointer events with frame numbers, for a caller to feed frame by
 * frame.
 */
#include "autoplay/Gesture.h"

#include <algorithm>

using platform::InputEvent;

namespace {

constexpr int holdFrames = 3; // a finger rests about 50 ms before it lifts or starts to move

} // namespace

Gesture Gesture::Tap(int pointer, glm::vec2 at) {
    Gesture g;
    g.steps.push_back({0, InputEvent::Down(pointer, at)});
    g.steps.push_back({holdFrames, InputEvent::Up(pointer, at)});
    return g;
}

Gesture Gesture::Drag(int pointer, glm::vec2 from, glm::vec2 to, int moves) {
    // At least one move, so the division below is never by zero and the finger reaches `to`.
    moves = std::max(moves, 1);
    Gesture g;
    g.steps.push_back({0, InputEvent::Down(pointer, from)});
    int frame = holdFrames;
    for (int i = 1; i <= moves; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(moves);
        g.steps.push_back({frame++, InputEvent::Move(pointer, from + (to - from) * k)});
    }
    // With 12 moves the finger goes down on frame 0, moves on frames 3 to 14 and lifts on frame
    // 18.
    g.steps.push_back({frame + holdFrames, InputEvent::Up(pointer, to)});
    return g;
}
