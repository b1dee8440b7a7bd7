#pragma once

#include "platform/ui/RectTransform.h"

// The user-interface root that money pop-ups are placed under.
class EffectSpawnUI : public platform::SceneBehaviour {
public:
    platform::RectTransform* effectSpawnRootTransform = nullptr;

    template <class V>
    void Fields(V& v) {
        v("effectSpawnRootTransform", effectSpawnRootTransform);
    }
};
