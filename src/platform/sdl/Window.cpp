#include "platform/sdl/Window.h"

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/AudioDevice.h"
#include "platform/sdl/HapticDevice.h"
#include "platform/sdl/ImageEffectRenderer.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/UiRenderer.h"
#include "platform/time/Time.h"
#include "platform/ui/Screen.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

bool SoundDeviceLikely() {
    if (std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
            std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    return false;
}

} // namespace

namespace platform::sdl {

namespace {

std::runtime_error SdlError(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

// Mesa's CPU rasteriser splits a frame into tiles over as many threads as there are cores. On
// a machine of few cores, a thread that the game's own thread or the display server preempts
// holds up its whole share of the frame; with a few threads per core the others take up its
// tiles. Other drivers ignore the setting; one set already is kept.
void ShareRasterWorkFinely() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    const int cores = CPU_COUNT(&set);
    if (cores <= 0 || cores > 4) return;
    setenv("LP_NUM_THREADS", std::to_string(4 * cores).c_str(), 0);
}

// The rasteriser's threads draw the frame the game's thread made, which waits for them once its
// own work is done; sharing the cores with it at the same weight, they took its core away for
// whole time slices in the middle of an update (a 0.6 ms update took 9 ms in runs of frames). At
// the lowest weight they give way to it at once and have the cores to themselves while it waits.
// Linux names them "llvmpipe-N"; elsewhere this does nothing.
void LetTheGameThreadGoFirst() {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("llvmpipe", 0) != 0) continue;
        const auto tid = static_cast<id_t>(std::strtol(task.path().filename().c_str(), nullptr, 10));
        if (tid > 0) setpriority(PRIO_PROCESS, tid, 19);
    }
}

constexpr float minSceneScale = 0.25f;

// The scale a scene is drawn at: the one chosen (0.25 to 1), or automatically half size for a
// CPU rasteriser in a drawable of more than twice the default window's pixels, which spends
// most of a frame on the scene's pixels and triangles.
float SceneScaleFor(float chosen, long pixels, bool software) {
    if (chosen > 0.0f) return chosen;
    return software && pixels > 2L * 540 * 960 ? 0.5f : 1.0f;
}

float ClampedSceneScale(float scale) {
    return std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, minSceneScale, 1.0f) : 0.0f;
}

bool HasDisplayServer() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

Window::Window(const WindowOptions& options) {
    // Screenshots must work without an X server; an explicit SDL_VIDEODRIVER still wins.
    if (!HasDisplayServer()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ShareRasterWorkFinely();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw SdlError("SDL video");
    videoSubsystem = true;
    try {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Multisampling lives in our own targets. A frame with nothing to read back or resolve is
        // drawn straight into the window, which then needs depth; a window expected to draw its
        // scene scaled has none (see Render). Which renderer draws is known only once the
        // context is made: until then a CPU rasteriser is assumed.
        sceneScale = ClampedSceneScale(options.sceneScale);
        const long pixels = static_cast<long>(std::max(options.width, 1)) * std::max(options.height, 1);
        const bool scaledLikely = SceneScaleFor(sceneScale, pixels, true) < 1.0f;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, scaledLikely ? 0 : 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(options.width, 1), std::max(options.height, 1),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) throw SdlError("window");
        context = SDL_GL_CreateContext(window);
        if (!context)
            throw SdlError(std::string("OpenGL 3.3 core context (video driver ") +
                           SDL_GetCurrentVideoDriver() + ")");
        if (epoxy_gl_version() < 33)
            throw std::runtime_error("OpenGL 3.3 is needed; the driver gives " +
                                     std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))));

        // The offscreen driver "accepts" a swap interval but has no display to wait for.
        const bool offscreen = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
        swapWaitsForDrawing = !offscreen;
        if (options.vsync && !offscreen && SDL_GL_SetSwapInterval(1) == 0)
            vsync = SDL_GL_GetSwapInterval() == 1;
        if (!vsync) SDL_GL_SetSwapInterval(0);
        SDL_DisplayMode mode;
        if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
            refreshRate = mode.refresh_rate;

        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        software = SoftwareRenderer();
        if (software) LetTheGameThreadGoFirst();
        int depthBits = 0;
        windowDepth = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits > 0;
        requestedSamples = ClampSamples(options.msaaSamples);

        UpdateScreen();
        EnsureTargets();
        scene = std::make_unique<SceneRenderer>();
        ui = std::make_unique<UiRenderer>(options.fontPath);
        effects = std::make_unique<ImageEffectRenderer>();
    } catch (...) {
        Destroy();
        throw;
    }
    Shader::Register("Hidden/GrayScale");
    Graphics::materialBlitter = [this](const RenderTexture& source, RenderTexture& destination,
                                       const Material& material,
                                       int) { effects->Blit(source, destination, material); };
    ScreenCapture::frameSource = [this] { return Capture(); };
    haptics = std::make_unique<HapticDevice>();
    // Off screen nobody listens (screenshot and CI runs), and a machine without a sound card or
    // sound server would only fill stderr with the audio library's complaints; an explicit
    // SDL_AUDIODRIVER still opens it.
    const bool offscreen = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
    if (options.audio && (std::getenv("SDL_AUDIODRIVER") || (!offscreen && SoundDeviceLikely())))
        audio = std::make_unique<AudioDevice>();
}

Window::~Window() {
    Destroy();
}

void Window::Destroy() {
    if (effects) {
        Graphics::materialBlitter = nullptr;
        ScreenCapture::frameSource = nullptr;
        ScreenCapture::TakeRequests();
    }
    audio.reset();
    haptics.reset();
    if (context) {
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
        effects.reset();
        ui.reset();
        scene.reset();
        ReleaseTargets();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        videoSubsystem = false;
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

const char* Window::VideoDriver() const {
    return SDL_GetCurrentVideoDriver();
}

const char* Window::GlRenderer() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

void Window::SetShadowGroundHeight(float y) {
    scene->groundHeight = y;
}

void Window::UpdateScreen() {
    PixelMapping m;
    SDL_GetWindowSize(window, &m.windowWidth, &m.windowHeight);
    SDL_GL_GetDrawableSize(window, &m.drawableWidth, &m.drawableHeight);
    // A minimised window has no pixels; the game keeps laying out for the last real size.
    if (m.windowWidth <= 0 || m.windowHeight <= 0 || m.drawableWidth <= 0 || m.drawableHeight <= 0) return;
    mapping = m;
    if (Screen::width != mapping.drawableWidth || Screen::height != mapping.drawableHeight)
        Screen::SetSize(mapping.drawableWidth, mapping.drawableHeight);
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f)
        Screen::dpi = dpi;
}

bool Window::DisplayFound() {
#ifdef __ANDROID__
    return true;
#else
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return HasDisplayServer() || (driver && *driver);
#endif
}

bool Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closed = true;
        } else if (e.type == SDL_KEYDOWN &&
                   (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
            // Leaving by key is leaving as by the close button: the caller saves on the way out.
            closed = true;
        } else if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreen();
        } else {
            input.Handle(e, mapping);
        }
    }
    return !closed;
}

void Window::ReleaseTargets() {
    const GLuint fbos[] = {msaaFbo, resolveFbo};
    const GLuint buffers[] = {msaaColor, msaaDepth, resolveColor, resolveDepth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, buffers);
    msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
    targetWidth = targetHeight = 0;
    ReleaseSceneTarget();
}

void Window::ReleaseSceneTarget() {
    glDeleteFramebuffers(2, sceneFbo);
    glDeleteRenderbuffers(1, &sceneDepth);
    glDeleteTextures(2, sceneColor);
    sceneFbo[0] = sceneFbo[1] = sceneColor[0] = sceneColor[1] = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
}

void Window::SetSceneScale(float scale) {
    sceneScale = ClampedSceneScale(scale);
}

float Window::EffectiveSceneScale(int width, int height) const {
    return SceneScaleFor(sceneScale, static_cast<long>(width) * height, software);
}

bool Window::EnsureSceneTarget(int width, int height) {
    if (sceneFbo[0] && width == sceneWidth && height == sceneHeight) return true;
    if (sceneTargetRefused) return false;
    ReleaseSceneTarget();
    // One depth buffer for both: a scene's depth is done with once its own drawing is.
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(2, sceneFbo);
    glGenTextures(2, sceneColor);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo[i]);
        // Colour in a texture, which the stretch samples.
        glBindTexture(GL_TEXTURE_2D, sceneColor[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // A CPU rasteriser filters a bilinear stretch slower than it draws the pixels saved; whole
        // pixels doubled look clean enough at a phone's density.
        const GLint filter = software ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor[i], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        ReleaseSceneTarget();
        sceneTargetRefused = true;
        Log::Warning("OpenGL: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                     " target for the scene; drawing it at the window's size" +
                     (windowDepth ? "" : ", where it has no depth buffer, only the interface"));
        return false;
    }
    sceneWidth = width;
    sceneHeight = height;
    return true;
}

int Window::ClampSamples(int wanted) const {
    const int n = wanted > 1 ? std::min(wanted, static_cast<int>(maxSamples)) : 0;
    return n < 2 ? 0 : n;
}

void Window::SetMsaaSamples(int wanted) {
    const int n = ClampSamples(wanted);
    if (n == requestedSamples && resolveFbo) return;
    requestedSamples = n;
    ReleaseTargets();
    EnsureTargets();
}

bool Window::SoftwareRenderer() const {
    const std::string name = GlRenderer() ? GlRenderer() : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("SwiftShader") != std::string::npos;
}

void Window::EnsureTargets() {
    const int w = mapping.drawableWidth, h = mapping.drawableHeight;
    if (w == targetWidth && h == targetHeight && resolveFbo) return;
    ReleaseTargets();
    rendered = false;
    const auto storage = [w, h](GLuint& buffer, int count, GLenum format) {
        glGenRenderbuffers(1, &buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (count > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    };
    const auto complete = [] { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; };

    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    storage(resolveColor, 0, GL_RGBA8);
    storage(resolveDepth, 0, GL_DEPTH_COMPONENT24);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    if (!complete()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        throw std::runtime_error("OpenGL: cannot make a " + std::to_string(w) + " x " + std::to_string(h) +
                                 " render target");
    }
    samples = 0;
    if (requestedSamples > 1) {
        glGenFramebuffers(1, &msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        storage(msaaColor, requestedSamples, GL_RGBA8);
        storage(msaaDepth, requestedSamples, GL_DEPTH_COMPONENT24);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        if (complete()) {
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        } else {
            Log::Warning(std::to_string(requestedSamples) +
                         " x multisampling is not available; drawing without it");
            const GLuint buffers[] = {msaaColor, msaaDepth};
            glDeleteFramebuffers(1, &msaaFbo);
            glDeleteRenderbuffers(2, buffers);
            msaaFbo = msaaColor = msaaDepth = 0;
            requestedSamples = 0;
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetWidth = w;
    targetHeight = h;
}

void Window::Render(const Scene& s) {
    const auto start = std::chrono::steady_clock::now();
    UpdateScreen();
    EnsureTargets();
    const int w = targetWidth, h = targetHeight;
    const Camera* camera = Camera::main(s);
    const bool hasEffects = camera && ImageEffectRenderer::HasEffects(*camera);
    // Our own target costs a full-screen copy at the end, which a software rasteriser feels: it
    // is used only when the frame is resolved, filtered or read back.
    const bool direct =
        !msaaFbo && !hasEffects && !ScreenCapture::keepFrames && !ScreenCapture::HasRequests();
    const GLuint frameFbo = direct ? 0 : msaaFbo ? msaaFbo : resolveFbo;
    // A scaled scene is drawn into a target of its own and stretched over the frame, and so is
    // every scene of a window without depth. The image effects read the frame at full size.
    const float scale = hasEffects ? 1.0f : EffectiveSceneScale(w, h);
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    const bool ownTarget =
        camera && (sw < w || sh < h || (direct && !windowDepth)) && EnsureSceneTarget(sw, sh);
    const bool withDepth = ownTarget || !direct || windowDepth;
    // Without depth anywhere (the scene's target could not be made) the scene is left out rather
    // than drawn with its faces in the wrong order.
    const bool drawScene = camera && withDepth;
    // What needs no drawing is worked out while the last frame may still be on the rasteriser's
    // threads (see Present); that frame is shown just before this one's first drawing into the
    // window.
    if (drawScene) scene->Prepare(s, *camera, ownTarget ? sh : h);
    ui->Prepare(s);
    const glm::vec4 background = camera ? camera->backgroundColor : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(background.x, background.y, background.z, background.w);
    glClearDepth(1.0);
    if (ownTarget) {
        // Into the target the last frame does not read, and before that frame is shown: the
        // scene's draws are taken in while the rasteriser's threads still work on it.
        sceneTurn ^= 1;
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo[sceneTurn]);
        glViewport(0, 0, sw, sh);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->DrawPrepared(s);
        glFlush();
        ShowPendingFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glViewport(0, 0, w, h);
        // Not under the opaque parts of the interface, which paint their pixels whole next: at a
        // phone's size they are an eighth of the frame, and the stretch pays by the pixel.
        cover.clear();
        for (const Rect& r : ui->OpaqueCover())
            if (const PixelRect p = PixelsInside(r, w, h); !p.Empty()) cover.push_back(p);
        PixelsOutside(cover, w, h, uncovered);
        effects->CopyTexture(sceneColor[sceneTurn], uncovered, w, h);
    } else {
        ShowPendingFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glViewport(0, 0, w, h);
        glClear(GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0));
        if (drawScene) scene->DrawPrepared(s);
    }
    if (direct) {
        ui->DrawPrepared(w, h);
        rendered = false;
        presentLater = software;
        lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return;
    }
    if (hasEffects) {
        // Effects read a single-sampled frame.
        if (msaaFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        effects->ApplyCameraEffects(*camera, resolveFbo, msaaFbo ? msaaFbo : resolveFbo, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo ? msaaFbo : resolveFbo);
        glViewport(0, 0, w, h);
    }
    ui->DrawPrepared(w, h);

    if (msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    rendered = true;
    for (const std::string& path : ScreenCapture::TakeRequests())
        SaveScreenshot(path);
    lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Window::Present() {
    if (presentLater) {
        // A CPU rasteriser's threads draw the frame from here on, while this thread paces or goes
        // on to the next frame; it is shown once drawn, at the latest as the next one starts
        // drawing. A frame read back is shown at once.
        presentLater = false;
        glFlush();
        framePending = true;
    } else if (framePending) {
        ShowPendingFrame();
    } else {
        Swap();
    }
    lastPaceSeconds = 0.0;
    using Clock = std::chrono::steady_clock;
    const int target = Time::targetFrameRate;
    // With vsync the display paces; sleep only for a target well below its rate.
    if (target <= 0 || (vsync && target * 10 >= refreshRate * 9)) {
        nextFrame = {};
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
    const auto now = Clock::now();
    nextFrame = nextFrame == Clock::time_point{} ? now + period : nextFrame + period;
    // A late frame starts a new schedule rather than rushing to catch up.
    if (nextFrame <= now) {
        nextFrame = now;
    } else {
        // The rasteriser's work is the frame's, not idle time: the pace starts when it is done,
        // and then the frame is shown. Not done by the next frame's time, it overlaps that one.
        if (framePending) {
            const GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(nextFrame - now).count();
            const GLenum waited =
                glClientWaitSync(drawn, GL_SYNC_FLUSH_COMMANDS_BIT, static_cast<GLuint64>(left));
            glDeleteSync(drawn);
            if (waited == GL_ALREADY_SIGNALED || waited == GL_CONDITION_SATISFIED) ShowPendingFrame();
        }
        const auto idleFrom = Clock::now();
        if (idleFrom < nextFrame) {
            std::this_thread::sleep_until(nextFrame);
            lastPaceSeconds = std::chrono::duration<double>(Clock::now() - idleFrom).count();
        }
    }
}

void Window::ShowPendingFrame() {
    if (!framePending) return;
    framePending = false;
    Swap();
}

void Window::Swap() {
    SDL_GL_SwapWindow(window);
    // A shown frame is a drawn one: otherwise the rasteriser may fall many frames behind unseen,
    // and then whichever call must wait for it pays for them all.
    if (!swapWaitsForDrawing) glFinish();
    ++framesShown;
}

Texture2D Window::Capture() const {
    if (!rendered) return {};
    Texture2D shot(targetWidth, targetHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run bottom to top like Texture2D's.
    glReadPixels(0, 0, targetWidth, targetHeight, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return shot;
}

bool Window::SaveScreenshot(const std::string& path, bool keepAlpha) const {
    Texture2D shot = Capture();
    if (shot.pixels.empty()) return false;
    if (!keepAlpha)
        for (size_t i = 3; i < shot.pixels.size(); i += 4)
            shot.pixels[i] = 255;
    return ImageConversion::WritePNG(path, shot);
}

} // namespace platform::sdl
