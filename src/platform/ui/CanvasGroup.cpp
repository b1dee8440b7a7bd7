/*
 * Combines the enabled groups on an object and its ancestors into one answer, walking the chain
 * afresh on each call, so a changed group counts at once.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/SceneObject.h"

namespace platform {

namespace {

template <class F>
void ForEachGroup(const SceneObject& object, F&& f) {
    // Looks through the behaviours one by one because an object may carry several groups, and each
    // must count.
    for (const Transform* t = &object.transform; t; t = t->parent)
        for (auto& b : t->gameObject->behaviours)
            if (auto* g = dynamic_cast<const CanvasGroup*>(b.get()); g && g->enabled) f(*g);
}

} // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    // Without groups the result stays 1; two groups at 0.5 give 0.25.
    float a = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const SceneObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const SceneObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

} // namespace platform
