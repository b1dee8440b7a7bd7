#pragma once

#include "core/IComponent.h"
#include "platform/render/Renderer.h"

class TapEffectComponent : public Tamsel::IComponent {
public:
    platform::Renderer* tapEffectRenderer = nullptr; // its material reads "_AnimateTime"
    float proceed = 0.0f;                            // progress of the effect; never reset

    template <class V>
    void Fields(V& v) {
        v("tapEffectRenderer", tapEffectRenderer);
        v("proceed", proceed);
    }
};
