/*
 * A scene behaviour holding a stage's identity, neighbours, pivot, size and progress, all offered
 * to a visitor by Fields.
 */
#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/Transform.h"

// A stage description carried by onVisitedStage; nothing in this game reads it.
class Stage : public platform::SceneBehaviour {
public:
    int ID = 0;
    bool isActive = false;
    bool isVisited = false;
    // Each stage carries its own two links; nothing here derives one stage's leftStage from its
    // neighbour's rightStage, so both ends are set separately.
    Stage* leftStage = nullptr;
    Stage* rightStage = nullptr;
    platform::Transform* pivotTransform = nullptr;
    float length = 0.0f;
    float width = 0.0f;
    bool isClear = false;
    int currentLevel = 0;

    template <class V>
    void Fields(V& v) {
        v("ID", ID);
        v("isActive", isActive);
        v("isVisited", isVisited);
        v("leftStage", leftStage);
        v("rightStage", rightStage);
        v("pivotTransform", pivotTransform);
        v("length", length);
        v("width", width);
        v("isClear", isClear);
        v("currentLevel", currentLevel);
    }
};
