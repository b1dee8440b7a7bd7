/*
 * A data asset describing one fish, whose Fields offers its values and prefab references to a
 * visitor by name.
 */
#pragma once

#include "core/EntityComponent.h"
#include "platform/assets/DataAsset.h"

#include <string>

// Nothing in this game reads it.
class FishData : public platform::DataAsset {
public:
    std::string fishName;
    float weight = 0.0f;
    int money = 0;
    // fishIcon: added with the sprite
    Tamsel::EntityComponent* getFishEffectPrefab = nullptr;
    Tamsel::EntityComponent* fishShadowPrefab = nullptr;

    template <class V>
    void Fields(V& v) {
        // Members are passed as lvalues, so a visitor can fill them as well as read them.
        v("fishName", fishName);
        v("weight", weight);
        v("money", money);
        v("getFishEffectPrefab", getFishEffectPrefab);
        v("fishShadowPrefab", fishShadowPrefab);
    }
};
