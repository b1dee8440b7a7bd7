/*
 * Marks an entity as one piece of material; only the type goes through Fields, not the clock.
 */
#pragma once

#include "core/IComponent.h"
#include "production/MaterialType.h"

class MaterialComponent : public Tamsel::IComponent {
public:
    MaterialType materialType = MaterialType::wood;
    float moveTimeCount = 0.0f; // clock of the material's current move

    template <class V>
    void Fields(V& v) {
        v("materialType", materialType);
    }
};
