#pragma once

#include "autoplay/GameView.h"

#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The greedy automatic player's choice of what to do next, from what the screen shows. In this
// order: unlock a lock it can pay for; put a free worker on the free slot of the spot that
// helps most (a spot off the screen is brought into view by a swipe, as a person would look
// for it); press the merge button; drop a free worker on a working one of its level (they
// merge in the slot); with a worker to buy (to fill the slot again), pick a worker up from a making
// spot and drop it on another one working at a making spot (the lowest level first); unless a
// lock is only a short wait away or costs not many times an upgrade, buy the income upgrade when it is the
// cheaper of the two or no worker is wanted, else a worker. With a second area open it flies along the row of
// areas (and back) when workers stand about with nothing near to take them, or after a while in one.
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
        int moves = 12;       // a drag's frames of movement
        bool pan = false;     // a drag that only swipes the view, dropping nothing
    };

    // The names of what the player reads and presses.
    static constexpr const char* addWorkerButton = "AddWorkerButton";
    static constexpr const char* mergeButton = "MergeButton";
    static constexpr const char* moneyText = "MoneyText";
    static constexpr const char* incomeText = "MoneyPerSecText";
    static constexpr const char* incomeButton = "IncomeButton";
    static constexpr const char* incomePriceText = "IncomePriceText";
    static constexpr const char* workerPriceText = "AddWorkerPriceText";
    static constexpr const char* leftAreaButton = "LeftAreaButton";
    static constexpr const char* rightAreaButton = "RightAreaButton";

    // A lock whose price the income earns within this many seconds is saved for.
    float saveForLockSeconds = 30.0f;
    // ... and so is one that costs at most this many times the cheaper upgrade.
    double saveForLockUpgrades = 8.0;
    // With another area open, the player looks in on it after this long in one area, or at once
    // when workers stand about and nothing here would take them.
    double areaVisitSeconds = 90.0;

    // The next move, or none when there is nothing to do. `now` is the game's clock in seconds.
    std::optional<Action> Decide(const GameView& view, double now);
    // The move Decide gave is one that already changed nothing on this same screen.
    bool Retry() const { return retry; }

private:
    struct Tries {
        int attempts = 0; // since the last block
        int count = 0;    // times blocked
        double blockedUntil = -1.0;
    };
    int repeats = 0; // earlier attempts at the move Decide gave
    bool retry = false;
    std::map<std::string, Tries> blocked;

    // False for a move on the blocked list; counts repeats of the same move on the same screen.
    bool Allow(const std::string& key, double now);
    int Attempt() const { return repeats; }

    std::optional<Action> Unlock(const GameView& view, double money, double now);
    std::optional<Action> Place(const GameView& view, double now);
    // The spots a free worker could go to, the one that helps most first.
    std::vector<const ViewWorkSpot*> RankSpots(const GameView& view, double now) const;
    // A horizontal swipe over bare ground (direction +1 to the right); none when no clear path.
    std::optional<Action> Pan(const GameView& view, float direction, std::string what, double now,
                              const std::string& key);
    std::optional<Action> MergeIntoWorker(const GameView& view, double now);
    std::optional<Action> MergeWorkers(const GameView& view, double now);
    bool SavingForLock(const GameView& view, double money) const;
    std::optional<Action> MoveArea(const GameView& view, double now, int standing);
    double arrivedAt = -1.0;        // when the player last came to the area it is in
    int areaDirection = 1;          // +1: on to the right, -1: back to the left
    std::map<int, double> placedAt; // spot ID -> when a worker was last sent there
};
