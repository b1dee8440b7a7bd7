#pragma once

#include "platform/render/Texture2D.h"
#include "platform/sdl/PixelCover.h"
#include "platform/sdl/SdlInput.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {
class Scene;
}

namespace platform::sdl {

class AudioDevice;
class HapticDevice;
class ImageEffectRenderer;
class SceneRenderer;
class UiRenderer;

struct WindowOptions {
    int width = 540, height = 960; // window units; high-DPI displays give more drawable pixels
    bool vsync = true;
    int msaaSamples = 4;  // 0 or 1: none; more than the driver offers: its most
    std::string fontPath; // empty: DejaVu Sans
    std::string title = "Mergewood";
    bool audio = true; // open the sound output (not with the offscreen driver unless SDL_AUDIODRIVER is set)
    // The 3D scene's resolution against the window's (0.25 to 1). 0: automatic, which is 1
    // except on a CPU rasteriser in a window of over twice 540x960's pixels, where it is 0.5.
    float sceneScale = 0.0f;
};

// The game's window: an SDL window with an OpenGL 3.3 core context, its input, sound output
// and haptics. Frames are drawn into an off-screen (multisampled) target, resolved and shown,
// so the last frame stays readable for captures after it was presented. Without an X server
// (no DISPLAY or WAYLAND_DISPLAY) SDL's offscreen driver is used, with Mesa giving GL through
// EGL; the game itself refuses that unless it is asked for (see DisplayFound). Screen keeps the
// drawable size in pixels.
//
// Per frame: PumpEvents (input phase), Render (render phase), Present. While it lives it is the
// engine's frame source for captures and draws materials for Graphics::Blit.
class Window {
public:
    // Throws std::runtime_error with SDL's (or GL's) message when the window or a GL 3.3 core
    // context cannot be made.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a window can be seen: a display server (DISPLAY or WAYLAND_DISPLAY), a video
    // driver chosen explicitly (SDL_VIDEODRIVER, offscreen included), or a phone.
    static bool DisplayFound();

    // Hands pending SDL events to platform::Input and follows resizes. False once the window
    // was closed, or Escape (the Android back key) was pressed, and from then on.
    bool PumpEvents();
    // Draws the scene as its main camera sees it, through the camera's image effects, then the
    // user interface on top; then writes the screenshots asked for (ScreenCapture) from it.
    void Render(const Scene& scene);
    // Shows the frame and paces: vsync where the driver offers it, else sleeping to
    // Time::targetFrameRate when that is above 0. On a CPU rasteriser a frame drawn straight into
    // the window is only handed to the rasteriser's threads here, so that they finish it while
    // the game goes on: it is shown once they are done if the pace waits for them, else as the
    // next Render begins to draw. The pace's sleep starts only after them.
    void Present();

    // The last rendered frame, rows bottom to top, alpha as drawn (the camera's background
    // alpha where nothing covers it). Empty before the first Render and after a frame drawn
    // straight into the window (see ScreenCapture::keepFrames).
    Texture2D Capture() const;
    // The last frame as a PNG; opaque unless keepAlpha. False when nothing was rendered yet or
    // the file could not be written.
    bool SaveScreenshot(const std::string& path, bool keepAlpha = false) const;

    int DrawableWidth() const { return mapping.drawableWidth; }
    int DrawableHeight() const { return mapping.drawableHeight; }
    const PixelMapping& Mapping() const { return mapping; }
    int MsaaSamples() const { return samples; }
    // Rebuilds the frame targets with another sample count (0 or 1: none).
    void SetMsaaSamples(int samples);
    // Whether GL draws on the CPU (Mesa's llvmpipe and the like).
    bool SoftwareRenderer() const;
    bool VsyncActive() const { return vsync; }
    const char* VideoDriver() const;
    const char* GlRenderer() const;
    // CPU seconds the last Render took.
    double LastRenderSeconds() const { return lastRenderSeconds; }
    // How long the last Present waited to hold the target frame rate: idle time, not work.
    double LastPaceSeconds() const { return lastPaceSeconds; }
    // Shows a presented frame still on the rasteriser's threads, once they are done with it
    // (see Present); nothing otherwise.
    void ShowPendingFrame();
    // Frames put on screen so far, and whether the last one presented is still to be shown.
    long FramesShown() const { return framesShown; }
    bool FramePending() const { return framePending; }
    // The 3D scene's share of the drawable's width and height, 0.25 to 1, or 0 for automatic (see
    // WindowOptions). Below 1 the scene is drawn into a smaller target and stretched over the
    // frame; the user interface stays at full resolution over it.
    void SetSceneScale(float scale);
    // The scale a frame of this drawable size is drawn at.
    float EffectiveSceneScale(int width, int height) const;
    // Where the mesh renderers' shadow blobs lie (world y).
    void SetShadowGroundHeight(float y);

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool videoSubsystem = false;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<ImageEffectRenderer> effects;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<HapticDevice> haptics;
    SdlInput input;
    PixelMapping mapping;
    bool closed = false;
    bool vsync = false;
    int refreshRate = 60;
    int requestedSamples = 0;
    int maxSamples = 0;
    int samples = 0;
    // Render targets: multisampled colour and depth, resolved into a single-sample colour.
    unsigned msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    unsigned resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    int targetWidth = 0, targetHeight = 0;
    float sceneScale = 0.0f; // as chosen; 0: automatic
    bool software = false;
    bool windowDepth = true;         // whether the window's own frame has a depth buffer
    bool swapWaitsForDrawing = true; // false off screen: a swap there neither shows nor waits
    // The scaled scene's targets, made when first needed: two colours in turn, so the next frame's
    // scene is drawn into one while the rasteriser may still be stretching the other.
    unsigned sceneFbo[2] = {}, sceneColor[2] = {}, sceneDepth = 0;
    int sceneTurn = 0;
    int sceneWidth = 0, sceneHeight = 0;
    // The pixels the opaque interface paints this frame, and those the stretch must fill.
    std::vector<PixelRect> cover, uncovered;
    bool sceneTargetRefused = false; // the driver could not make it: not asked again
    bool rendered = false;
    bool presentLater = false; // the last frame went straight into the window on a CPU rasteriser
    bool framePending = false; // flushed by Present, not shown yet
    long framesShown = 0;
    double lastRenderSeconds = 0.0, lastPaceSeconds = 0.0;
    std::chrono::steady_clock::time_point nextFrame{};

    void Destroy();
    void Swap(); // puts the back buffer on screen
    void UpdateScreen();
    void EnsureTargets();
    int ClampSamples(int wanted) const;
    void ReleaseTargets();
    bool EnsureSceneTarget(int width, int height);
    void ReleaseSceneTarget();
};

} // namespace platform::sdl
