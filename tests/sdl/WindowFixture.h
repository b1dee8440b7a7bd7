#pragma once

#include "platform/input/Input.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/Window.h"
#include "platform/time/Time.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Closing SDL unloads Mesa's driver, and LeakSanitizer then takes the memory its globals held
// for leaks in an unknown module. Keeping every library loaded so far in memory until exit
// leaves the driver's memory reachable; our own leaks are still found.
inline void KeepDriversLoaded() {
    static bool done = false;
    if (done) return;
    done = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
inline void KeepDriversLoaded() {}
#endif

// A small offscreen window per test; skips when no GL context can be made at all.
class WindowTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::sdl::Window> window;
    platform::Scene scene{"test", true};

    static platform::sdl::WindowOptions SmallWindow() {
        platform::sdl::WindowOptions o;
        o.width = 200;
        o.height = 300;
        o.vsync = false;
        o.audio = false;
        return o;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::Input::Reset();
        platform::Time::Reset();
        // The tests read back what they drew.
        platform::ScreenCapture::keepFrames = true;
        Open(SmallWindow());
    }
    void Open(const platform::sdl::WindowOptions& options) {
        window.reset();
        try {
            window = std::make_unique<platform::sdl::Window>(options);
            KeepDriversLoaded();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << e.what();
        }
    }
    void TearDown() override {
        window.reset();
        platform::Screen::SetSize(540, 960);
        platform::Input::Reset();
    }

    int W() const { return window->DrawableWidth(); }
    int H() const { return window->DrawableHeight(); }

    platform::Texture2D Frame() {
        window->Render(scene);
        return window->Capture();
    }
};

inline glm::ivec4 Pixel(const platform::Texture2D& t, int x, int y) {
    return glm::ivec4(t.GetPixel32(x, y));
}

inline glm::ivec4 Bytes(glm::vec4 c) {
    return glm::ivec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// Every channel within `tolerance` of the expected colour.
inline bool Close(glm::ivec4 actual, glm::ivec4 expected, int tolerance) {
    const glm::ivec4 d = glm::abs(actual - expected);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance && d.w <= tolerance;
}
inline ::testing::AssertionResult Near(glm::ivec4 actual, glm::ivec4 expected, int tolerance = 3) {
    if (Close(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ", " << actual.w << ") is not near (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ", " << expected.w << ")";
}
