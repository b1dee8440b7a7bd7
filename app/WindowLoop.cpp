#include "WindowLoop.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/ScreenCapture.h"
#include "platform/sdl/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <thread>

struct WindowLoop::Impl {
    platform::sdl::Window window;
    const CommandLine& cl;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    bool first = true;
    bool shotTaken = false;
    bool shotFailed = false;

    Impl(const platform::sdl::WindowOptions& options, const CommandLine& commandLine)
        : window(options), cl(commandLine) {}

    void Shoot() {
        if (window.SaveScreenshot(cl.screenshotFile))
            shotTaken = true;
        else {
            shotFailed = true;
            platform::Log::Error("could not write the screenshot " + cl.screenshotFile);
        }
    }
};

namespace {

platform::sdl::WindowOptions OptionsFor(const CommandLine& cl) {
    platform::sdl::WindowOptions o;
    o.width = cl.windowWidth;
    o.height = cl.windowHeight;
    o.sceneScale = cl.sceneScale;
    // A fixed frame time means a reproducible run, not a paced one.
    o.vsync = !cl.fixedDt;
    if (const char* font = std::getenv("MERGEWOOD_FONT")) o.fontPath = font;
    if (const char* msaa = std::getenv("MERGEWOOD_MSAA")) o.msaaSamples = std::atoi(msaa);
    return o;
}

// The cores this process may run on (fewer than the machine has inside a container or a taskset).
int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

} // namespace

WindowLoop::WindowLoop(platform::Engine& engine, const CommandLine& cl) : impl(new Impl(OptionsFor(cl), cl)) {
    // A CPU rasteriser on two cores cannot hold 60 frames a second with multisampling; the
    // frame rate matters more than smooth edges. MERGEWOOD_MSAA chooses explicitly.
    if (!std::getenv("MERGEWOOD_MSAA") && impl->window.SoftwareRenderer() && UsableCores() <= 2)
        impl->window.SetMsaaSamples(0);
    // On the desktop the mouse is the finger.
    platform::Input::mouseStandsInForTouch = true;
    // --screenshot reads a frame back after it was drawn.
    if (!cl.screenshotFile.empty()) platform::ScreenCapture::keepFrames = true;
    engine.renderPhase.push_back([this, &engine] {
        if (engine.ActiveScene()) impl->window.Render(*engine.ActiveScene());
    });
}

bool WindowLoop::DisplayFound() {
    return platform::sdl::Window::DisplayFound();
}

WindowLoop::~WindowLoop() {
    delete impl;
}

bool WindowLoop::PumpEvents() {
    return impl->window.PumpEvents();
}

float WindowLoop::FrameDelta() {
    const auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - impl->last).count();
    impl->last = now;
    if (impl->first) {
        impl->first = false;
        return 1.0f / 60.0f;
    }
    // A stall (a dragged window, a debugger) must not make the game jump.
    return std::clamp(dt, 0.0f, 0.1f);
}

double WindowLoop::LastRenderSeconds() const {
    return impl->window.LastRenderSeconds();
}

double WindowLoop::LastPaceSeconds() const {
    return impl->window.LastPaceSeconds();
}

void WindowLoop::AfterFrame(long frame) {
    if (!impl->cl.screenshotFile.empty() && impl->cl.screenshotFrame && *impl->cl.screenshotFrame == frame)
        impl->Shoot();
    impl->window.Present();
}

bool WindowLoop::FinalScreenshot() {
    if (!impl->shotTaken && !impl->shotFailed) impl->Shoot();
    return impl->shotTaken;
}
