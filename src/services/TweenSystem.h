#pragma once

#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <cstdint>
#include <vector>

// Steps every handed-over routine once per frame, newest first, until it ends.
class TweenSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    std::vector<platform::Routine> tweens; // in hand-over order

    // The delta time of the frame being processed (0 before the first update). Routines add it to
    // their own clocks; only TweenSystem's update sets it.
    static float currentFrame() { return currentFrameValue; }

    void SetupEvents() override;
    void OnUpdate(float deltaTime) override;

    // Takes the routine over (the caller's is left empty). Throws std::invalid_argument for an
    // empty routine: the list holds only real ones.
    void OnTweenActivate(platform::Routine& routine);
    // Drops every routine; none gets a further step, not even the one being stepped.
    void OnTweenReset();

private:
    static inline float currentFrameValue = 0.0f;
    std::uint64_t resets = 0; // tells the walk that the list was emptied under it
};
