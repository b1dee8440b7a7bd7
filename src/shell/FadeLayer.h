#pragma once

#include "platform/routines/Routine.h"
#include "platform/scene/SceneBehaviour.h"

namespace platform {
class CanvasGroup;
}

// The full-screen overlay that hides the screen while the game starts or reloads.
class FadeLayer : public platform::SceneBehaviour {
public:
    platform::CanvasGroup* canvasGroup = nullptr;

    // Shows the overlay fully opaque at once.
    void ForceOverlay();
    // Linear fades over `period` seconds of scaled game time.
    platform::Routine FadeOut(float period);
    platform::Routine FadeIn(float period);

    template <class V>
    void Fields(V& v) {
        v("canvasGroup", canvasGroup);
    }

private:
    platform::Routine Fade(float period, float target);
};
