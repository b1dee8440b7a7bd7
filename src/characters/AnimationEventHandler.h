#pragma once

#include "core/Entity.h"
#include "platform/animation/AnimationEventReceiver.h"
#include "platform/scene/SceneBehaviour.h"

#include <functional>
#include <string_view>
#include <utility>

// Sits on a worker's model, beside its animator, and relays the strokes of its work animations,
// with the worker's entity, to whichever production system installed the callback. The strokes
// carry the animation event "OnAnimationEventInvoke".
class AnimationEventHandler : public platform::SceneBehaviour, public platform::AnimationEventReceiver {
public:
    static constexpr std::string_view eventName = "OnAnimationEventInvoke";

    Tamsel::Entity* entity = nullptr;
    std::function<void(Tamsel::Entity*)> onAnimationEventInvoke;

    void OnAnimationEventInvoke() {
        if (onAnimationEventInvoke) onAnimationEventInvoke(entity);
    }

    bool OnAnimationEvent(std::string_view functionName) override {
        if (functionName != eventName) return false;
        OnAnimationEventInvoke();
        return true;
    }

    // The callback becomes the only one; `installer` names who installed it, so that only the
    // installer's own Remove takes it away again (another system's callback stays).
    void Install(const void* installer, std::function<void(Tamsel::Entity*)> callback) {
        onAnimationEventInvoke = std::move(callback);
        installedBy = installer;
    }
    void Remove(const void* installer) {
        if (installedBy != installer) return;
        Clear();
    }
    void Clear() {
        onAnimationEventInvoke = nullptr;
        installedBy = nullptr;
    }
    const void* InstalledBy() const { return onAnimationEventInvoke ? installedBy : nullptr; }

private:
    const void* installedBy = nullptr;
};
