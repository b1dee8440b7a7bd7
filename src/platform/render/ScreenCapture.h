#pragma once

#include "platform/render/Texture2D.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Captures of the frame on screen. The window backend supplies the frame and writes the requested
// screenshots once the frame is drawn; without a window (headless) there is no frame: captures
// are empty and requests are dropped.
class ScreenCapture {
public:
    // Asks for a PNG of this frame, written (opaque) after it is drawn. A relative path is taken
    // from the working directory.
    static void CaptureScreenshot(std::string path);
    // The frame drawn last (this frame's, after rendering), alpha as drawn; empty without a window
    // and unless keepFrames was set before that frame was drawn.
    static Texture2D CaptureScreenshotAsTexture();
    // Set by whoever reads frames back (CaptureScreenshotAsTexture, Texture2D::ReadPixels from
    // the screen): the window then draws each frame in a target of its own and copies it to the
    // screen, a full-screen copy a frame that it otherwise saves. Requested screenshots need it
    // not: the frame they are asked in is kept.
    static inline bool keepFrames = false;

    // --- for the window backend ---
    // Set while a window draws frames; reads its last frame.
    static inline std::function<Texture2D()> frameSource;
    // The paths asked for since the last call (the backend writes them).
    static std::vector<std::string> TakeRequests();
    static bool HasRequests();
};

} // namespace platform
