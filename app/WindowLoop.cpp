#include "WindowLoop.h"

#include <stdexcept>

// Filled in with the SDL window backend.
struct WindowLoop::Impl {};

WindowLoop::WindowLoop(platform::Engine&, const CommandLine&) : impl(nullptr) {
    throw std::runtime_error("the window backend is not built yet; use --headless --frames N");
}
WindowLoop::~WindowLoop() {
    delete impl;
}
bool WindowLoop::PumpEvents() {
    return false;
}
float WindowLoop::FrameDelta() {
    return 1.0f / 60.0f;
}
double WindowLoop::LastRenderSeconds() const {
    return 0.0;
}
void WindowLoop::AfterFrame(long) {}
void WindowLoop::FinalScreenshot() {}
