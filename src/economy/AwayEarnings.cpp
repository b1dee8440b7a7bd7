/*
 * Turns the time since the last save into a payment, with a lower and an upper limit on the time
 * counted.
 */
#include "economy/AwayEarnings.h"

#include <algorithm>
#include <limits>

std::int64_t AwayEarnings::Payment(std::int64_t lastSaveTime, std::int64_t incomePerSecond,
                                   std::int64_t now) {
    if (lastSaveTime <= 0 || incomePerSecond <= 0 || now < lastSaveTime) return 0;
    // Both are positive here and now >= lastSaveTime: the difference cannot overflow.
    const std::int64_t away = now - lastSaveTime;
    if (away < minAwaySeconds) return 0;
    std::int64_t payment = 0;
    // Three hours away at 10 per second pay 7200 * 10 = 72000.
    if (__builtin_mul_overflow(incomePerSecond, std::min(away, maxAwaySeconds), &payment))
        return std::numeric_limits<std::int64_t>::max();
    return payment;
}
