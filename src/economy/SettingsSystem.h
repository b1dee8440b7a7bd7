#pragma once

#include "runtime/AGameSystem.h"

#include <memory>

class SettingsUI;

namespace platform {
class Scene;
}

// The sound and vibration switches. They live in the saved record (soundOn, vibrationOn), which
// the sound and haptics systems read at each sound or vibration, so a switch acts at once and
// holds after a restart. Without a SettingsUI in the scene the system does nothing.
class SettingsSystem : public Tamsel::AGameSystem {
public:
    static constexpr const char* soundOnText = "Sound: On";
    static constexpr const char* soundOffText = "Sound: Off";
    static constexpr const char* vibrationOnText = "Vibration: On";
    static constexpr const char* vibrationOffText = "Vibration: Off";

    SettingsUI* settingsUI = nullptr;

    explicit SettingsSystem(SettingsUI* settingsUI) : settingsUI(settingsUI) {}
    // The shipped game's: the first SettingsUI of the scene (none: no settings). Walks the scene.
    static std::unique_ptr<SettingsSystem> In(platform::Scene& scene);

    // Wires the buttons, shuts the panel and shows the record's switches.
    void OnLoaded() override;

    void OnClickSettingsButton();
    void OnClickSoundButton();
    void OnClickVibrationButton();
    // The switches' texts as the record has them.
    void Refresh();
};
