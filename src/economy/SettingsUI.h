#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

// The settings corner of the play screen: a button that opens and closes a small panel with the
// sound and vibration switches. SettingsSystem wires it and keeps the texts in step with the record.
class SettingsUI : public platform::SceneBehaviour {
public:
    platform::Button* settingsButton = nullptr;
    platform::SceneObject* panel = nullptr; // shut at start
    platform::Button* soundButton = nullptr;
    platform::Text* soundText = nullptr;
    platform::Button* vibrationButton = nullptr;
    platform::Text* vibrationText = nullptr;

    template <class V>
    void Fields(V& v) {
        v("settingsButton", settingsButton);
        v("panel", panel);
        v("soundButton", soundButton);
        v("soundText", soundText);
        v("vibrationButton", vibrationButton);
        v("vibrationText", vibrationText);
    }
};
