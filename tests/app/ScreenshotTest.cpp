// The game's window drawn without a display (SDL's offscreen driver) and under Xvfb.
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

class Screenshot : public ::testing::Test {
protected:
    support::TempFolder dir{"shot"};

    // Runs the game for 30 frames and loads the PNG it wrote; false if there was none.
    bool Shoot(const std::string& prefix, platform::Texture2D& image) {
        const fs::path png = dir / "out.png";
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's driver, unloaded at exit, leaves leak reports without a module name to suppress
        // by; our own code's leaks are checked in-process by the other suites.
        const std::string sanitizer = " env ASAN_OPTIONS=detect_leaks=0";
#else
        const std::string sanitizer;
#endif
        const std::string cmd = prefix + sanitizer + " " + MERGEWOOD_BINARY +
                                " --frames 30 --fixed-dt 0.0166667 --screenshot " + png.string() +
                                " --data-dir " + (dir / "data").string() + " > " +
                                (dir / "log.txt").string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream in(png, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        if (rc != 0 || bytes.empty()) {
            std::ifstream log(dir / "log.txt");
            ADD_FAILURE() << "rc " << rc << ": " << std::string{std::istreambuf_iterator<char>(log), {}};
            return false;
        }
        return platform::ImageConversion::LoadImage(image, bytes);
    }

    // The boot scene: the sky behind the level, the blue worker button at the bottom left.
    static void ExpectTheGameScene(const platform::Texture2D& image) {
        ASSERT_EQ(image.width, 540);
        ASSERT_EQ(image.height, 960);
        auto near = [](glm::vec4 c, int r, int g, int b) {
            return std::abs(c.x * 255 - r) <= 16 && std::abs(c.y * 255 - g) <= 16 &&
                   std::abs(c.z * 255 - b) <= 16;
        };
        // Rows count from the bottom.
        const glm::vec4 sky = image.GetPixel(10, 950);
        const glm::vec4 button = image.GetPixel(60, 50);
        EXPECT_TRUE(near(sky, 140, 199, 242)) << sky.x * 255 << "," << sky.y * 255 << "," << sky.z * 255;
        EXPECT_TRUE(near(button, 51, 158, 242))
            << button.x * 255 << "," << button.y * 255 << "," << button.z * 255;
        int distinct = 0;
        const glm::vec4 first = image.GetPixel(0, 0);
        for (int y = 0; y < image.height; y += 7)
            for (int x = 0; x < image.width; x += 7)
                if (image.GetPixel(x, y) != first) ++distinct;
        EXPECT_GT(distinct, 1000) << "the picture is (nearly) uniform";
    }
};

TEST_F(Screenshot, OffscreenDriverWithoutADisplay) {
    platform::Texture2D image;
    ASSERT_TRUE(Shoot("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", image));
    ExpectTheGameScene(image);
}

TEST_F(Screenshot, UnderXvfb) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    platform::Texture2D image;
    ASSERT_TRUE(Shoot("xvfb-run -a -s '-screen 0 1024x1280x24'", image));
    ExpectTheGameScene(image);
}

} // namespace
