#pragma once

#include "core/EntityComponent.h"
#include "platform/assets/DataAsset.h"

// A kind of worker; kinds are told apart by the identity of their asset.
class MergeableType : public platform::DataAsset {
public:
    Tamsel::EntityComponent* nextPrefab = nullptr; // the next level's template; null at the top

    template <class V>
    void Fields(V& v) {
        v("nextPrefab", nextPrefab);
    }
};
