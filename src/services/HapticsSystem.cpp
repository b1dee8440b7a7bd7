#include "services/HapticsSystem.h"

#include "platform/android/AndroidBridge.h"
#include "runtime/GameEvent.h"
#include "services/AndroidVibration.h"

namespace {

bool LongerVibrations() {
    return platform::AndroidBridge::Current().GetStaticIntField("android.os.Build$VERSION", "SDK_INT") >=
           HapticsSystem::longerVibrationApiLevel;
}

} // namespace

void HapticsSystem::SetupEvents() {
    gameEvent->onVribrate += [this](HapticsType type) { OnVribrate(type); };
}

void HapticsSystem::Vibrate(HapticsType type) {
    switch (type) {
    case HapticsType::Light:
        AndroidVibration::Vibrate(LongerVibrations() ? 40 : 10);
        break;
    case HapticsType::Medium:
        AndroidVibration::Vibrate(LongerVibrations() ? 60 : 20);
        break;
    case HapticsType::Success:
        if (LongerVibrations())
            AndroidVibration::Vibrate({0, 60, 50, 60}, -1);
        else
            AndroidVibration::Vibrate({0, 20, 50, 20}, -1);
        break;
    default: // Tiny, and values outside the table
        break;
    }
}
