#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// The first-minute hint on the screen: a pointer whose pivot is its tip, and a line of words.
// Nothing under it catches pointers (its canvas group blocks no raycasts): the hint never takes a
// tap from what it points at. FirstMinuteHint moves and shows it.
class HintUI : public platform::SceneBehaviour {
public:
    platform::SceneObject* shown = nullptr;     // on while a step shows
    platform::RectTransform* pointer = nullptr; // laid out in a rectangle that covers the screen
    platform::Text* label = nullptr;
    float bobHeight = 14.0f; // how far a tapping pointer rises over its target, in pixels
    float bobPeriod = 0.8f;  // seconds
    float dragPeriod = 1.6f; // seconds for one drag, start to end, then a pause
    float dragPause = 0.5f;

    template <class V>
    void Fields(V& v) {
        v("shown", shown);
        v("pointer", pointer);
        v("label", label);
        v("bobHeight", bobHeight);
        v("bobPeriod", bobPeriod);
        v("dragPeriod", dragPeriod);
        v("dragPause", dragPause);
    }
};
