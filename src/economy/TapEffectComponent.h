#pragma once

#include "core/IComponent.h"

class TapEffectComponent : public Tamsel::IComponent {
public:
    // tapEffectRenderer: added with the renderer
    float proceed = 0.0f; // progress of the effect
};
