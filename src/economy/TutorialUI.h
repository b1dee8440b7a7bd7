#pragma once

#include "platform/scene/SceneObject.h"

// The pointers a tutorial would show. Not registered: no scene of this game places one.
class TutorialUI : public platform::SceneBehaviour {
public:
    platform::SceneObject* fingerRoot = nullptr;
    platform::SceneObject* arrowRoot = nullptr;
    platform::SceneObject* speedUpFingerRoot = nullptr;
    platform::SceneObject* unlockFungerRoot = nullptr;

    template <class V>
    void Fields(V& v) {
        v("fingerRoot", fingerRoot);
        v("arrowRoot", arrowRoot);
        v("speedUpFingerRoot", speedUpFingerRoot);
        v("unlockFungerRoot", unlockFungerRoot);
    }
};
