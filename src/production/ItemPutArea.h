#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "production/MaterialType.h"

// Tags a place in the scene with the material put there; no system reads it.
class ItemPutArea : public platform::SceneBehaviour {
public:
    MaterialType materialType = MaterialType::wood;

    template <class V>
    void Fields(V& v) {
        v("materialType", materialType);
    }
};
