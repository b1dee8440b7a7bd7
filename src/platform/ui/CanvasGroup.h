#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {

class SceneObject;

// Opacity and pointer handling for a whole subtree. Groups up the chain combine: alphas
// multiply, interactable and blocksRaycasts must hold for every group. Disabled groups count
// for nothing.
class CanvasGroup : public SceneBehaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    template <class V>
    void Fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }

    static float EffectiveAlpha(const SceneObject& object);
    static bool EffectiveInteractable(const SceneObject& object);
    static bool EffectiveBlocksRaycasts(const SceneObject& object);
};

} // namespace platform
