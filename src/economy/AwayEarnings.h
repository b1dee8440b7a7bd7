#pragma once

#include <cstdint>

// What the working spots earned while the game was closed: the income per second shown at the
// last save times the seconds since, from a minute on and for at most two hours.
struct AwayEarnings {
    static constexpr std::int64_t minAwaySeconds = 60;
    static constexpr std::int64_t maxAwaySeconds = 2 * 60 * 60;

    // Unix seconds. A lastSaveTime of 0 (or below) is unknown, as in a record older than the
    // member: nothing is paid. A saved time after `now` (a clock set back, a crafted record) pays
    // nothing; a jump past the cap pays the cap. Never negative; saturates at the 64-bit edge.
    static std::int64_t Payment(std::int64_t lastSaveTime, std::int64_t incomePerSecond, std::int64_t now);
};
