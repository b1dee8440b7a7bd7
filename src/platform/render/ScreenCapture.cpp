/*
 * Queues screenshot paths until they are taken, and fetches a frame through the frame source,
 * giving an empty texture when none is set.
 */
#include "platform/render/ScreenCapture.h"

namespace platform {

namespace {
std::vector<std::string>& Requests() {
    static std::vector<std::string> requests;
    return requests;
}
} // namespace

void ScreenCapture::CaptureScreenshot(std::string path) {
    if (frameSource) Requests().push_back(std::move(path));
}

Texture2D ScreenCapture::CaptureScreenshotAsTexture() {
    return frameSource ? frameSource() : Texture2D();
}

bool ScreenCapture::HasRequests() {
    return !Requests().empty();
}

std::vector<std::string> ScreenCapture::TakeRequests() {
    std::vector<std::string> taken;
    // Swapping with an empty list hands over the paths and empties the queue at once, so no
    // request is taken twice.
    taken.swap(Requests());
    return taken;
}

} // namespace platform
