/*
 * Sends vibrate and cancel calls to the Android vibrator through the bridge. These calls first go
 * through Vibrator, which looks up the activity and then its service once and keeps the result.
 */
#include "services/AndroidVibration.h"

platform::AndroidObject AndroidVibration::Vibrator() {
    if (!initialized) {
        // Set before the lookup, so a lookup that finds nothing is not repeated: later calls
        // return the empty vibrator until ResetForTests.
        initialized = true;
        platform::AndroidBridge& bridge = platform::AndroidBridge::Current();
        playerClass = playerClassName;
        currentActivity = bridge.GetStaticObjectField(playerClass, "currentActivity");
        if (currentActivity)
            vibrator =
                bridge.CallObjectMethod(currentActivity, "getSystemService", {std::string("vibrator")});
    }
    return vibrator;
}

// A call on a missing object would fault inside the Android runtime: without a vibrator, nothing.
void AndroidVibration::Vibrate(std::int64_t milliseconds) {
    if (platform::AndroidObject v = Vibrator())
        platform::AndroidBridge::Current().CallVoidMethod(v, "vibrate", {milliseconds});
}

void AndroidVibration::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
    if (platform::AndroidObject v = Vibrator())
        platform::AndroidBridge::Current().CallVoidMethod(v, "vibrate", {pattern, repeat});
}

void AndroidVibration::Cancel() {
    if (platform::AndroidObject v = Vibrator())
        platform::AndroidBridge::Current().CallVoidMethod(v, "cancel", {});
}

void AndroidVibration::ResetForTests() {
    // Clearing the flag makes the next call look again; the other lines drop what came from the
    // earlier bridge.
    initialized = false;
    playerClass.clear();
    currentActivity = {};
    vibrator = {};
}
