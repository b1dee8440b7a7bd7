#pragma once

#include "CommandLine.h"

namespace platform {
class Engine;
}

// The windowed side of the loop: the SDL window pumps input, draws each frame and paces it.
class WindowLoop {
public:
    WindowLoop(platform::Engine& engine, const CommandLine& cl);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // False where a window would run unseen: no display, and no video driver asked for.
    static bool DisplayFound();

    // False once the window was closed, or Escape (the Android back key) was pressed.
    bool PumpEvents();
    // Real seconds since the previous frame, capped so a stall does not jump the game.
    float FrameDelta();
    double LastRenderSeconds() const;
    // The wait at the end of the last frame that held the target frame rate.
    double LastPaceSeconds() const;
    // Takes the --screenshot at its frame.
    void AfterFrame(long frame);
    // Takes the --screenshot of the last frame when no frame took it; false when it could not be
    // written (said once, in the log).
    bool FinalScreenshot();

private:
    struct Impl;
    Impl* impl;
};
