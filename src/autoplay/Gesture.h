#pragma once

#include "platform/input/InputEvent.h"

#include <glm/glm.hpp>
#include <vector>

// One finger's gesture as a person makes it, spread over frames: the finger goes down, rests a
// moment, moves in small steps and lifts. Frames count from the gesture's first frame.
struct Gesture {
    struct Step {
        int frame = 0;
        platform::InputEvent event;
    };
    std::vector<Step> steps; // in frame order

    // Frames from the first event to the last, both counted.
    int Length() const { return steps.empty() ? 0 : steps.back().frame + 1; }

    // Down, held still for a few frames, up at the same place.
    static Gesture Tap(int pointer, glm::vec2 at);
    // Down on `from`, a short rest (the pick-up), `moves` frames of movement to `to`, a rest there
    // and up.
    static Gesture Drag(int pointer, glm::vec2 from, glm::vec2 to, int moves = 12);
};
