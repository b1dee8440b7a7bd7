#pragma once

#include "platform/animation/Animator.h"
#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/SceneObject.h"

#include <vector>

// The look of a building template; scene-side only, no system reads it.
class Building : public platform::SceneBehaviour {
public:
    platform::Animator* animator = nullptr;
    std::vector<platform::SceneObject*> buildingObjects;

    template <class V>
    void Fields(V& v) {
        v("animator", animator);
        v("buildingObjects", buildingObjects);
    }
};
