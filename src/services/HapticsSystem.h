#pragma once

#include "runtime/AGameSystem.h"
#include "services/HapticsType.h"

// Turns vibration requests into calls of the Android vibrator, with durations by Android version.
class HapticsSystem : public Tamsel::AGameSystem {
public:
    // Phones from this API level on get the longer durations.
    static constexpr int longerVibrationApiLevel = 28;

    void SetupEvents() override;
    void OnVribrate(HapticsType type) { Vibrate(type); }

    // Tiny (and any value not in the table) touches nothing; the others read the API level anew.
    static void Vibrate(HapticsType type);
};
