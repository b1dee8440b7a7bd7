#pragma once

#include "core/IComponent.h"

// The big bonus text shown after a finished building.
class BonusMoneyTextEffectComponent : public Tamsel::IComponent {
public:
    // rectTransform: added with the UI rectangle
    // animator: added with the animator
    // text: added with the UI text label
};
