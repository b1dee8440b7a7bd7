#pragma once

#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <vector>

namespace platform::sdl {

// The window's size in its own coordinates (what mouse events use) and in drawable pixels
// (what the game's Screen uses); they differ on high-DPI displays.
struct PixelMapping {
    int windowWidth = 1, windowHeight = 1;
    int drawableWidth = 1, drawableHeight = 1;

    // Window coordinates (origin top left) to screen pixels (origin bottom left).
    glm::vec2 FromWindow(float x, float y) const;
    // Positions normalised to the window (finger events) to screen pixels.
    glm::vec2 FromNormalised(float x, float y) const;
};

// Turns SDL's pointer and key events into platform::Input events. Touches come from finger
// events and the mouse from mouse events, each skipping what SDL synthesised from the other,
// so one finger is never seen twice. The primary mouse button is pointer -1; fingers get small
// ids in order of arrival. A real finger makes Input read touches; a real mouse press makes the
// mouse stand in for touch 0 again.
class SdlInput {
public:
    // True when the event was an input event (queued or deliberately dropped).
    bool Handle(const SDL_Event& event, const PixelMapping& mapping);
    // Fingers still held (their ids stay taken until they lift).
    int HeldFingers() const { return static_cast<int>(fingers.size()); }

private:
    struct HeldFinger {
        SDL_TouchID touch;
        SDL_FingerID finger;
        int id;
    };
    std::vector<HeldFinger> fingers;

    int FingerDown(SDL_TouchID touch, SDL_FingerID finger);
    // -1 when the finger is not held; `release` forgets it.
    int FingerId(SDL_TouchID touch, SDL_FingerID finger, bool release);
};

} // namespace platform::sdl
