#pragma once

#include "core/IComponent.h"

// Retires its entity `lifetime` seconds after it was announced.
class LifeTimeComponent : public Tamsel::IComponent {
public:
    float lifetime = 3.0f;
    float timeCount = 0.0f; // seconds since the entity last joined the lifetime group

    template <class V>
    void Fields(V& v) {
        v("lifetime", lifetime);
    }
};
