#pragma once

#include "characters/CharacterPutableData.h"
#include "core/IComponent.h"

// Makes an entity a place a held worker can be dropped on.
class CharacterPutableComponent : public Tamsel::IComponent {
public:
    CharacterPutableData* characterPutableData = nullptr;

    template <class V>
    void Fields(V& v) {
        v("characterPutableData", characterPutableData);
    }
};
