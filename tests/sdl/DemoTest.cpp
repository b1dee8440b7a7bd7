/*
 * Renders the demo scene in a real window and checks a saved screenshot, with a second test that
 * measures speed on request. SetUp chooses a video driver, clears input and time state, opens the
 * window and builds the scene. Each frame then pumps events, renders and presents, in that order.
 */
#include "WindowFixture.h"

#include "../fixtures/sdl/DemoScene.h"

#include "platform/render/ImageConversion.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;

namespace {

class Demo : public WindowTest {
protected:
    void SetUp() override {
        // Without a display the offscreen driver is used. The final 0 keeps a driver already
        // chosen in the environment.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Input::Reset();
        Time::Reset();
        sdl::WindowOptions o; // the game's size, multisampled
        // Waiting for the screen's refresh would hide the real frame time.
        o.vsync = false;
        o.audio = false;
        Open(o);
        demo::Build(scene);
    }
};

} // namespace

TEST_F(Demo, ScreenshotAfterThirtyFramesShowsTheScene) {
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(window->PumpEvents());
        window->Render(scene);
        window->Present();
    }
    const support::TempFolder tmp{"sdl"};
    const auto path = tmp / "demo.png";
    ASSERT_TRUE(window->SaveScreenshot(path.string()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    Texture2D shot;
    // Decoding the saved file again tests the written picture, not just the success flag.
    ASSERT_TRUE(ImageConversion::LoadImage(shot, bytes));
    ASSERT_EQ(shot.width, W());
    ASSERT_EQ(shot.height, H());

    int differing = 0;
    const glm::ivec4 first = Pixel(shot, 0, 0);
    // Every seventh pixel in both directions is compared with the corner, allowing a difference of
    // 8, so slight shading does not count.
    for (int y = 0; y < shot.height; y += 7)
        for (int x = 0; x < shot.width; x += 7)
            if (!Close(Pixel(shot, x, y), first, 8)) ++differing;
    EXPECT_GT(differing, 1000) << "the picture is not one colour";
    const glm::ivec2 bar = demo::TopBarPoint(W(), H());
    EXPECT_TRUE(Near(Pixel(shot, bar.x + 100, bar.y), Bytes(demo::topBarColor)));
}

// Not a check: prints the frame time of the demo scene. Run by hand, e.g. under Xvfb:
//   xvfb-run -a build/test_sdl --gtest_also_run_disabled_tests --gtest_filter='*FrameTime*'
TEST_F(Demo, DISABLED_FrameTime) {
    using Clock = std::chrono::steady_clock;
    // Thirty untimed frames let first-use costs pass before the clock starts.
    for (int i = 0; i < 30; ++i) {
        window->PumpEvents();
        window->Render(scene);
        window->Present();
    }
    const int frames = 600;
    double renderSeconds = 0.0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        window->PumpEvents();
        window->Render(scene);
        renderSeconds += window->LastRenderSeconds();
        window->Present();
    }
    // The total includes event handling and Present, while renderSeconds covers Render alone, so
    // the two printed times differ.
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("demo scene, %s via %s, %d x %d, %dx MSAA: %.2f ms per frame (%.2f ms in Render), %.0f fps\n",
                window->GlRenderer(), window->VideoDriver(), W(), H(), window->MsaaSamples(),
                1000.0 * total / frames, 1000.0 * renderSeconds / frames, frames / total);
}
