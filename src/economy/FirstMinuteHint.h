#pragma once

#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

class GameStat;
class HintUI;
class ObjectLockComponent;

namespace platform {
class Scene;
}

namespace Tamsel {
class EntityManager;
}

// The hint's steps, as the saved record's hintStep counts them.
enum class HintStep : int { AddWorker = 0, PutWorker = 1, Merge = 2, Unlock = 3, Done = 4 };

// What the hint points at now.
struct HintTarget {
    std::string target;  // AddWorkerButton, WorkSpot, Character or Lock
    std::string words;   // the line shown with it
    glm::vec2 screen{0}; // where the pointer's tip goes (a drag's end); pixels, origin bottom left
    bool drag = false;
    glm::vec2 from{0}; // a drag's start
    HintStep step = HintStep::AddWorker;
};

// A fresh game's first minute: a pointer shows, in turn, the add-worker button, a drag of a free
// worker onto a work spot (a tree first), a drag of a worker onto its twin, and the first lock for
// sale. Each step ends on the game's own event for it (onAddCharacterButtonPushed,
// onCharacterPutFreeWorkSpot, onCharacterMerged or onAlternateWorking, onUnlockObjectByMoney) and
// is saved in the record, so a finished hint never comes back. It only reads the world and the
// pointer catches no taps: play goes exactly as without it.
//
// A record of an older version (hintStep 0) that shows play already (a purchase, an open lock)
// starts with the hint done: that player knows the game.
class FirstMinuteHint : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    HintUI* hintUI = nullptr; // none: the steps still count, nothing shows
    float clock = 0.0f;       // seconds the current step has shown

    explicit FirstMinuteHint(HintUI* hintUI) : hintUI(hintUI) {}
    // The shipped game's: the first HintUI of the scene. Walks the scene.
    static std::unique_ptr<FirstMinuteHint> In(platform::Scene& scene);

    void SetupEvents() override;
    void OnLoaded() override;
    void OnUpdate(float deltaTime) override;

    // The record's step; a value past the last counts as done, one below 0 as the first.
    HintStep Step() const;
    // Ends `step` if it is the current one.
    void Finish(HintStep step);

    // What the hint shows for the record's step: none once done, while a finger holds a worker, or
    // while the target is off the screen. Walks the workers, the work spots and the locks.
    static std::optional<HintTarget> Target(GameStat& gameStat, Tamsel::EntityManager& entityManager);
    // The first lock a tap can buy (group order), or none.
    static ObjectLockComponent* FirstLockForSale(Tamsel::EntityManager& entityManager);

private:
    static std::optional<HintTarget> StepTarget(GameStat& gameStat, Tamsel::EntityManager& entityManager,
                                                HintStep step);
    void Show(const HintTarget& target);
    void Hide();
};
