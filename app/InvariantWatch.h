#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {
class Engine;
}

// --check-invariants: once start-up has finished, the world's invariants after every simulated
// second of frames, and, in runs of twenty simulated minutes or more, the resident memory at the
// end against the memory after ten minutes, so a soak run names the first thing that went wrong.
class InvariantWatch {
public:
    // Memory may grow this much (allocator slack, a longer log of records) and no more.
    static constexpr double allowedGrowth = 0.05;

    InvariantWatch(float frameSeconds, std::optional<long> totalFrames);

    // After each frame of play; false (and an error naming the invariant and the frame in the log)
    // when one is broken.
    bool AfterFrame(platform::Engine& engine, long frame);
    // After the last frame; false when the memory grew too much.
    bool AtEnd(long frame);

private:
    long framesPerSecond = 60;
    long baselineFrame = -1;
    long baselineBytes = 0;
    long checks = 0;
    std::size_t pooled = 0; // entities in every pool at the last check
};
