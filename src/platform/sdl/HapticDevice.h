#pragma once

struct _SDL_Haptic;

namespace platform::sdl {

// The first SDL haptic device that can rumble. While one is open, the desktop Android bridge's
// vibrations play on it; without one the bridge's rumble hook stays unset.
class HapticDevice {
public:
    HapticDevice();
    ~HapticDevice();
    HapticDevice(const HapticDevice&) = delete;
    HapticDevice& operator=(const HapticDevice&) = delete;

    bool IsOpen() const { return haptic != nullptr; }
    void Rumble(int milliseconds);

private:
    _SDL_Haptic* haptic = nullptr;
    bool subsystem = false;
};

} // namespace platform::sdl
