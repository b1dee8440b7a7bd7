#pragma once

#include "autoplay/Gesture.h"
#include "autoplay/GreedyPlayer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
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
//
// Strategies: "greedy" moves as soon as it has looked; "casual" makes the same choices at a
// person's pace, a move every 3 to 8 s, and now and then a drop lands a little off the target.
// Its pace and slips come from its own generator, seeded from the run's seed, so a seed still
// gives one game and the game's own random draws are left as they are.
class AutoPlayer {
public:
    // Strategy names --autoplay accepts.
    static bool Knows(std::string_view strategy);

    explicit AutoPlayer(std::string strategy, std::uint32_t seed = 0);

    // One frame's input, to run in the input phase before Input::BeginFrame. `dt` is the frame's
    // game time.
    void Frame(const platform::Scene& scene, GameMain& main, float dt);

    // Moves made so far, not counting retries of a move that changed nothing (so a player stuck
    // retrying one move shows as idle).
    long Actions() const { return actions; }
    // Gestures started so far, retries included.
    long Gestures() const { return gestures; }
    // Seconds of game time the player has been playing.
    double Seconds() const { return seconds; }

    // Frames between the end of a gesture and the next look, and between looks that found nothing
    // to do: a person takes a moment to see what changed.
    int thinkFrames = 6;
    int idleFrames = 30;

    // The casual player's seconds between the starts of two moves, drawn evenly in this range.
    double casualMinGap = 3.0;
    double casualMaxGap = 8.0;
    // One drop in this many lands off the target, by a distance in the range (screen pixels).
    int casualSlipOneIn = 10;
    float casualSlipMin = 25.0f;
    float casualSlipMax = 55.0f;

    // Told of every move as it starts: the game time and what the move is for.
    std::function<void(double seconds, const std::string& what)> onAction;

private:
    std::string strategy;
    bool casual = false;
    std::mt19937 random;
    double nextMoveAt = 0.0; // casual: no move starts before this game time
    GreedyPlayer greedy;
    std::optional<Gesture> gesture;
    int gestureFrame = 0;
    size_t nextStep = 0;
    int wait = 0;
    long actions = 0;
    long gestures = 0;
    double seconds = 0.0;

    void Feed();
    void Look(const platform::Scene& scene, GameMain& main);
    // Evenly in [low, high), from the player's own generator.
    double Draw(double low, double high);
};
