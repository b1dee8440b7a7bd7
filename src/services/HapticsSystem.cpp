/*
 * Listens for vibration requests and refused purchases, drops them while the player's switch is
 * off, and maps the strength to a duration or pattern for the phone's API level.
 */
#include "services/HapticsSystem.h"

#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/android/AndroidBridge.h"
#include "services/AndroidVibration.h"
#include "shell/SaveData.h"

void HapticsSystem::SetupEvents() {
    gameEvent->onVribrate += [this](HapticsType type) { OnVribrate(type); };
    gameEvent->onRefusedPurchase += [this] { OnVribrate(HapticsType::Light); };
}

void HapticsSystem::OnVribrate(HapticsType type) {
    // A missing gameStat or saveData counts as switched on. The static Vibrate makes no such
    // check, so direct callers bypass the player's switch.
    if (gameStat && gameStat->saveData && !gameStat->saveData->vibrationOn) return;
    Vibrate(type);
}

void HapticsSystem::Vibrate(HapticsType type) {
    if (type == HapticsType::Tiny) return;
    // Read on every request, before the strength is looked at; values outside the table stop after it.
    const bool longer = platform::AndroidBridge::Current().GetStaticIntField(
                            "android.os.Build$VERSION", "SDK_INT") >= longerVibrationApiLevel;
    switch (type) {
    case HapticsType::Light:
        AndroidVibration::Vibrate(longer ? 40 : 10);
        break;
    case HapticsType::Medium:
        AndroidVibration::Vibrate(longer ? 60 : 20);
        break;
    case HapticsType::Success:
        // Pattern entries alternate wait and buzz, starting with a wait: 60 on, 50 off, 60 on; -1
        // means no repeat.
        if (longer)
            AndroidVibration::Vibrate({0, 60, 50, 60}, -1);
        else
            AndroidVibration::Vibrate({0, 20, 50, 20}, -1);
        break;
    default:
        break;
    }
}
