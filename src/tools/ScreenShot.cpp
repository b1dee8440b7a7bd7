/*
 * Watches for two key combinations and saves the screen as a PNG. One is handed straight to the
 * engine; the other starts a routine that waits for the end of the frame, copies the pixels,
 * encodes them and writes the file itself.
 */
#include "tools/ScreenShot.h"

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/ScreenCapture.h"

#include <fstream>
#include <string>

void ScreenShot::Update() {
    using platform::Input;
    if (Input::GetKeyDown("s") && Input::GetKey("left shift"))
        platform::ScreenCapture::CaptureScreenshot(imageName + ".png");
    if (Input::GetKeyDown("g") && Input::GetKey("left shift")) {
        // The frame about to be drawn is read back at its end.
        platform::ScreenCapture::keepFrames = true;
        // Started after keepFrames is switched on, so the routine finds a kept frame when it
        // resumes. The switch is not turned off again here.
        platform::StartRoutine(CaptureWithAlpha());
    }
}

platform::Routine ScreenShot::CaptureWithAlpha() {
    co_await platform::EndOfFrame{};
    // Used only for its dimensions; the pixels that get saved come from ReadPixels below.
    platform::Texture2D frame = platform::ScreenCapture::CaptureScreenshotAsTexture();
    const int width = frame.width, height = frame.height;
    // A format with an alpha channel, so that the frame's alpha reaches the PNG.
    platform::Texture2D shot(width, height, platform::TextureFormat::ARGB32, false);
    shot.ReadPixels({0, 0, width, height}, 0, 0);
    shot.Apply();
    const std::vector<std::uint8_t> png = platform::ImageConversion::EncodeToPNG(shot);
    // Drops the captured frame, which is no longer needed, before the file is written.
    frame = {};
    if (png.empty()) co_return; // nothing was drawn (no window)
    // Without a data folder the path would point at the file system's root.
    if (platform::Application::dataPath.empty()) {
        platform::Log::Warning("ScreenShot: no data folder to write " + imageName + ".png into");
        co_return;
    }
    const std::string path = platform::Application::dataPath + "/" + imageName + ".png";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Tested after close, which flushes the stream, so this one check covers a failed open, a
    // failed write and a failed flush.
    if (out.fail()) platform::Log::Warning("ScreenShot: could not write " + path);
}
