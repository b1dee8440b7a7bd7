#include "economy/RefusedTap.h"

#include "platform/ui/Text.h"
#include "services/TweenSystem.h"

#include <cmath>
#include <numbers>

namespace RefusedTap {

platform::Routine ShakeIE(float* x, float amplitude, platform::Text* price, bool* busy) {
    *busy = true;
    const float startX = x ? *x : 0.0f;
    const glm::vec4 startColor = price ? price->color : flashColor;
    if (price) price->color = flashColor;
    float timeCount = 0.0f;
    // The clock moves before each sample, so every frame shown during the shake is off its place.
    while ((timeCount += TweenSystem::currentFrame()) < period) {
        const float share = timeCount / period;
        if (x)
            *x = startX +
                 amplitude * (1.0f - share) * std::sin(2.0f * std::numbers::pi_v<float> * shakes * share);
        co_await platform::NextFrame{};
    }
    // The exact start, not the last sample: repeated refusals never walk the thing away.
    if (x) *x = startX;
    if (price) price->color = startColor;
    *busy = false;
}

} // namespace RefusedTap
