/*
 * Drives a CanvasGroup's alpha from a coroutine: both public fades share one loop that moves from
 * the current alpha to 1 or 0, and do nothing without a group.
 */
#include "shell/FadeLayer.h"

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"

void FadeLayer::ForceOverlay() {
    if (!canvasGroup) return;
    canvasGroup->gameObject->SetActive(true);
    canvasGroup->alpha = 1.0f;
}

platform::Routine FadeLayer::FadeOut(float period) {
    return Fade(period, 1.0f);
}

platform::Routine FadeLayer::FadeIn(float period) {
    return Fade(period, 0.0f);
}

platform::Routine FadeLayer::Fade(float period, float target) {
    platform::CanvasGroup* group = canvasGroup;
    if (!group) co_return;
    group->gameObject->SetActive(true);
    float t = 0.0f;
    const float a0 = group->alpha;
    for (;;) {
        // Tested before time is added, so the last blended value stays for a frame before the
        // exact target is set; a fade to 0 then deactivates the object.
        if (t > period) {
            group->alpha = target;
            if (target == 0.0f) group->gameObject->SetActive(false);
            co_return;
        }
        t += platform::Time::deltaTime;
        // A zero period jumps straight to the target.
        const float f = period > 0.0f ? platform::Clamp01(t / period) : 1.0f;
        group->alpha = a0 + (target - a0) * f;
        co_await platform::NextFrame{};
    }
}
