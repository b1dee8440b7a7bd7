#pragma once

#include <cstdint>

namespace platform {

// The one seedable random generator of the engine and the game: a process-wide xoshiro128**
// engine with our own range mapping, so a seed gives the same numbers with every compiler and
// standard library (std::uniform_*_distribution differs between them). One thread, no locks.
// Before the first InitState the engine is seeded with 0, so unseeded runs repeat too.
class Random {
public:
    struct State {
        std::uint32_t s[4];
        friend bool operator==(const State&, const State&) = default;
    };

    static void InitState(std::uint32_t seed);
    // The whole engine state, to put a run back where it was (replays, tests).
    static State GetState();
    static void SetState(const State& state); // an all-zero state is replaced by seed 0's

    // An int in [a, b), every value equally likely; a when b <= a.
    static int Range(int a, int b);
    // A float in [a, b], both ends included (either order of a and b).
    static float Range(float a, float b);
    // A float in [0, 1], both ends included.
    static float value();
    // The next raw 32 bits.
    static std::uint32_t NextUInt();
};

} // namespace platform
