#pragma once

#include "runtime/AGameSystem.h"

#include <cstdint>
#include <functional>
#include <memory>

class AwayEarningsUI;

namespace platform {
class Scene;
}

// Pays for the time the game was closed: at load it offers what the saved income per second
// earns over the time since the record's last save (AwayEarnings), on the away panel; its one
// button takes the money through the bonus money path, which saves it.
class AwayEarningsSystem : public Tamsel::AGameSystem {
public:
    // Unix seconds now. Unset (headless runs, replays): the time is unknown and nothing is offered.
    using Clock = std::function<std::int64_t()>;

    AwayEarningsUI* panel = nullptr; // none, or one without its button: nothing is offered
    Clock clock;
    std::int64_t offer = 0; // shown on the panel until taken

    AwayEarningsSystem(AwayEarningsUI* panel, Clock clock);
    // With the scene's panel, found even while hidden.
    static std::unique_ptr<AwayEarningsSystem> WithPanelIn(const platform::Scene& scene, Clock clock);

    // Works out the offer from the record as it was loaded.
    void SetupEvents() override;
    // Shows the panel when there is something to take.
    void OnLoaded() override;
    // Pays the offer once and hides the panel.
    void Take();

private:
    void ShowPanel(bool shown);
};
