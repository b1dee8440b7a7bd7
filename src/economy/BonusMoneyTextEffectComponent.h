#pragma once

#include "core/IComponent.h"
#include "platform/animation/Animator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// The big bonus text shown after a finished building.
class BonusMoneyTextEffectComponent : public Tamsel::IComponent {
public:
    platform::RectTransform* rectTransform = nullptr;
    platform::Animator* animator = nullptr; // states "Activate" and "Disable"
    platform::Text* text = nullptr;

    template <class V>
    void Fields(V& v) {
        v("rectTransform", rectTransform);
        v("animator", animator);
        v("text", text);
    }
};
