#pragma once

#include "core/Entity.h"
#include "platform/scene/SceneBehaviour.h"

#include <functional>

// Sits on a worker's model and relays the strokes of its work animations, with the worker's
// entity, to whichever production system installed the callback.
class AnimationEventHandler : public platform::SceneBehaviour {
public:
    Tamsel::Entity* entity = nullptr;
    std::function<void(Tamsel::Entity*)> onAnimationEventInvoke;

    void OnAnimationEventInvoke() {
        if (onAnimationEventInvoke) onAnimationEventInvoke(entity);
    }
};
