#pragma once

#include "autoplay/Gesture.h"
#include "autoplay/GreedyPlayer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class GameMain;

namespace platform {
class Scene;
}

// The automatic player (--autoplay). A player, not a shortcut: each frame, before the input step,
// it either feeds the next events of the gesture its finger is making into platform::Input (the
// way a replay does), or, when its finger is free and it is time, looks at the game as the
// --dump-ui dump shows it and starts the next gesture. So everything it does goes through the
// touch and button code a finger goes through, and a --record of its run replays the same game.
class AutoPlayer {
public:
    // Strategy names --autoplay accepts.
    static bool Knows(std::string_view strategy);

    explicit AutoPlayer(std::string strategy);

    // One frame's input, to run in the input phase before Input::BeginFrame. `dt` is the frame's
    // game time.
    void Frame(const platform::Scene& scene, GameMain& main, float dt);

    // Gestures started so far.
    long Actions() const { return actions; }
    // Seconds of game time the player has been playing.
    double Seconds() const { return seconds; }

    // Frames between the end of a gesture and the next look, and between looks that found nothing
    // to do: a person takes a moment to see what changed.
    int thinkFrames = 6;
    int idleFrames = 30;

    // Told of every move as it starts: the game time and what the move is for.
    std::function<void(double seconds, const std::string& what)> onAction;

private:
    std::string strategy;
    GreedyPlayer greedy;
    std::optional<Gesture> gesture;
    int gestureFrame = 0;
    size_t nextStep = 0;
    int wait = 0;
    long actions = 0;
    double seconds = 0.0;

    void Feed();
    void Look(const platform::Scene& scene, GameMain& main);
};
