#pragma once

#include "autoplay/GameView.h"

#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>

// The greedy automatic player's choice of what to do next, from what the screen shows. In this
// order: unlock a lock it can pay for; put a free worker on the free slot of the spot that
// helps most; press the merge button; drop a free worker on a working one of its level (they
// merge in the slot); buy a worker, unless a lock is only a short wait away.
//
// A move that changes nothing on the screen (a drop that missed, a tap on a lock that did not
// open) is tried from a slightly different point, and after a few tries left alone for a while,
// so the player never loops on one move.
class GreedyPlayer {
public:
    struct Action {
        enum class Kind { Tap, Drag };
        Kind kind = Kind::Tap;
        glm::vec2 from{0.0f}; // a tap's place, a drag's start
        glm::vec2 to{0.0f};   // a drag's end
        std::string what;     // what the move is for, said in the log
    };

    // The names of what the player reads and presses.
    static constexpr const char* addWorkerButton = "AddWorkerButton";
    static constexpr const char* mergeButton = "MergeButton";
    static constexpr const char* moneyText = "MoneyText";
    static constexpr const char* incomeText = "MoneyPerSecText";

    // A lock whose price the income earns within this many seconds is saved for.
    float saveForLockSeconds = 30.0f;

    // The next move, or none when there is nothing to do. `now` is the game's clock in seconds.
    std::optional<Action> Decide(const GameView& view, double now);

private:
    struct Tries {
        int count = 0;
        double blockedUntil = -1.0;
    };
    std::string lastKey;
    int repeats = 0;
    std::map<std::string, Tries> blocked;

    // False for a move on the blocked list; counts repeats of the same move on the same screen.
    bool Allow(const std::string& key, double now);
    int Attempt() const { return repeats; }

    std::optional<Action> Unlock(const GameView& view, double money, double now);
    std::optional<Action> Place(const GameView& view, double now);
    std::optional<Action> MergeIntoWorker(const GameView& view, double now);
    bool SavingForLock(const GameView& view, double money) const;
    std::map<int, double> placedAt; // spot ID -> when a worker was last sent there
};
