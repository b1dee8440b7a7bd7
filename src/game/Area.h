#pragma once

#include "core/EntityComponent.h"
#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/Transform.h"

#include <string>

// One camera area of a level.
class Area : public platform::SceneBehaviour {
public:
    int ID = 0;
    Area* leftArea = nullptr;
    Area* rightArea = nullptr;
    platform::Transform* cameraTransform = nullptr; // the camera's pose for this area
    // The lock (an ObjectLockComponent's entity) that keeps the area closed until it opens;
    // none: the area is open whenever it is reachable as a neighbour.
    Tamsel::EntityComponent* lock = nullptr;
    std::string title; // the area's name on the buttons that lead to it

    template <class V>
    void Fields(V& v) {
        v("ID", ID);
        v("leftArea", leftArea);
        v("rightArea", rightArea);
        v("cameraTransform", cameraTransform);
        v("lock", lock);
        v("title", title);
    }
};
