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
    // The frame drawn last (this frame's, after rendering), alpha as drawn; empty without a window.
    static Texture2D CaptureScreenshotAsTexture();

    // --- for the window backend ---
    // Set while a window draws frames; reads its last frame.
    static inline std::function<Texture2D()> frameSource;
    // The paths asked for since the last call (the backend writes them).
    static std::vector<std::string> TakeRequests();
};

} // namespace platform
