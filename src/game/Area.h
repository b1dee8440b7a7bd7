#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/Transform.h"

// One camera area of a level.
class Area : public platform::SceneBehaviour {
public:
    int ID = 0;
    Area* leftArea = nullptr;
    Area* rightArea = nullptr;
    platform::Transform* cameraTransform = nullptr; // the camera's pose for this area

    template <class V>
    void Fields(V& v) {
        v("ID", ID);
        v("leftArea", leftArea);
        v("rightArea", rightArea);
        v("cameraTransform", cameraTransform);
    }
};
