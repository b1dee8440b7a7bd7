/*
 * Opens the first haptic device that supports and initialises rumble, closing those that do not,
 * and routes the Android bridge's rumble hook to it until destruction.
 */
#include "platform/sdl/HapticDevice.h"

#include "platform/android/AndroidBridge.h"

#include <SDL2/SDL.h>

namespace platform::sdl {

HapticDevice::HapticDevice() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    subsystem = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            haptic = h;
        else
            SDL_HapticClose(h);
    }
    if (haptic) DesktopAndroidBridge::rumble = [this](int ms) { Rumble(ms); };
}

HapticDevice::~HapticDevice() {
    if (haptic) {
        // The hook's lambda holds this object, so it is removed before the haptic handle is
        // closed.
        DesktopAndroidBridge::rumble = nullptr;
        SDL_HapticClose(haptic);
    }
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void HapticDevice::Rumble(int milliseconds) {
    if (haptic && milliseconds > 0) SDL_HapticRumblePlay(haptic, 0.6f, static_cast<Uint32>(milliseconds));
}

} // namespace platform::sdl
