#pragma once

#include "platform/scene/Transform.h"

class CharacterComponent;

// One worker slot of a work spot.
struct CharacterWorkingSpot {
    platform::Transform* spotTransform = nullptr; // where the worker stands and faces
    CharacterComponent* character = nullptr;      // the worker in the slot, or none
    bool isLock = false;

    static constexpr const char* requiredFields[] = {"spotTransform"}; // a worker must stand somewhere

    template <class V>
    void Fields(V& v) {
        v("spotTransform", spotTransform);
        v("isLock", isLock);
    }
};
