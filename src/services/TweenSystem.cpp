#include "services/TweenSystem.h"

#include "game/GameEvent.h"

#include <stdexcept>
#include <utility>

void TweenSystem::SetupEvents() {
    gameEvent->onTweenActivate += [this](platform::Routine& routine) { OnTweenActivate(routine); };
    gameEvent->onTweenReset += [this] { OnTweenReset(); };
}

void TweenSystem::OnTweenActivate(platform::Routine& routine) {
    if (!routine) throw std::invalid_argument("TweenSystem was handed an empty routine");
    tweens.push_back(std::move(routine));
}

void TweenSystem::OnTweenReset() {
    tweens.clear();
    ++resets;
}

void TweenSystem::OnUpdate(float deltaTime) {
    currentFrameValue = deltaTime;
    const std::uint64_t resetsAtStart = resets;
    // Backwards, so a removal moves only entries already stepped, and routines appended during the
    // walk lie beyond it. Each routine is stepped outside the list: an append during its step may
    // reallocate the list, and Step must not be running on an element that moves away under it.
    for (size_t i = tweens.size(); i-- > 0;) {
        platform::Routine routine = std::move(tweens[i]);
        bool wantsMore = false;
        try {
            wantsMore = routine.Step();
        } catch (...) {
            // A routine that throws has ended; its empty place must not stay behind.
            if (resets == resetsAtStart) tweens.erase(tweens.begin() + static_cast<std::ptrdiff_t>(i));
            throw;
        }
        if (resets != resetsAtStart) return; // dropped by a reset during the step, with all the rest
        if (wantsMore)
            tweens[i] = std::move(routine);
        else
            tweens.erase(tweens.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
