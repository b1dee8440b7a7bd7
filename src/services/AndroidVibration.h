#pragma once

#include "platform/android/AndroidBridge.h"

#include <cstdint>
#include <string>
#include <vector>

// Reaches the Android vibrator service through the Android bridge. Static only. The player class,
// its activity and the vibrator are looked up on first use and kept for the rest of the run.
class AndroidVibration {
public:
    // The Android class of our player that exposes the running activity.
    static inline const std::string playerClassName = "com.mergewood.player.GamePlayer";

    static inline std::string playerClass;                 // empty until first use
    static inline platform::AndroidObject currentActivity; // none until first use
    static inline platform::AndroidObject vibrator;        // none until first use

    AndroidVibration() = delete;

    static void Vibrate(std::int64_t milliseconds);
    // Off and on durations in milliseconds, starting with an off time; repeat -1 plays it once.
    static void Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
    static void Cancel();
    static bool isAndroid() { return true; }

    // Forgets the looked-up objects, so the next use looks them up again through the bridge now
    // installed (tests swap bridges).
    static void ResetForTests();

private:
    static inline bool initialized = false;
    // Returns the vibrator; none when the activity offers no vibrator service.
    static platform::AndroidObject Vibrator();
};
