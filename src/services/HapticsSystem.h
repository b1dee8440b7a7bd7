#pragma once

#include "runtime/AGameSystem.h"
#include "services/HapticsType.h"

// Turns vibration requests into calls of the Android vibrator, with durations by Android version.
class HapticsSystem : public Tamsel::AGameSystem {
public:
    // Phones from this API level on get the longer durations.
    static constexpr int longerVibrationApiLevel = 28;

    void SetupEvents() override;
    // Nothing while the player's switch (the saved record's vibrationOn) is off.
    void OnVribrate(HapticsType type);

    // Tiny touches nothing; any other value reads the API level anew, and only the table's vibrate.
    static void Vibrate(HapticsType type);
};
