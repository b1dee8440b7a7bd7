// A first run from a terminal: a window nobody can see is refused with a hint, and the --dump-ui
// listing of a windowed game is readable while the game still runs.
#include "RunningGame.h"
#include "support/EnvironmentVariable.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using support::EnvironmentVariable;

#if defined(__SANITIZE_ADDRESS__)
// Mesa's driver leaves leak reports behind at exit (see the screenshot tests).
constexpr const char* sanitizer = " ASAN_OPTIONS=detect_leaks=0";
#else
constexpr const char* sanitizer = "";
#endif

TEST(FirstRun, AWindowWithoutADisplayIsRefusedUnlessADriverIsNamed) {
    support::TempFolder dir{"first"};
    struct Case {
        const char* what;
        const char* environment; // after DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are removed
        const char* mode;
        int exitCode;
    };
    for (const Case& c : {Case{"a window, no display", "", "", 1},
                          Case{"the offscreen driver by name", "SDL_VIDEODRIVER=offscreen", "", 0},
                          Case{"headless", "", "--headless", 0}}) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir / c.what;
        const support::ProgramRun run =
            support::RunProgram(std::string(c.mode) + " --frames 5 --data-dir \"" + data.string() + "\"",
                                std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                                    c.environment + sanitizer + " timeout 60");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        if (c.exitCode == 0) continue;
        EXPECT_EQ(run.out, "mergewood: error: no display found; use --headless, or run under xvfb-run\n");
        EXPECT_FALSE(fs::exists(data / "GameSave")) << "the game ran";
    }
}

// stdout a file, as when a tool watches the game: the start lines are there before the game ends.
TEST(FirstRun, AWindowedGamesUiListingIsReadableWhileItRuns) {
    support::TempFolder dir{"first"};
    EnvironmentVariable driver("SDL_VIDEODRIVER", "offscreen");
#if defined(__SANITIZE_ADDRESS__)
    EnvironmentVariable leaks("ASAN_OPTIONS", "detect_leaks=0");
#endif
    const fs::path output = dir / "out.txt";
    RunningGame game("--dump-ui --data-dir " + (dir / "data").string(), output);
    bool listed = false;
    for (int i = 0; i < 600 && !listed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        listed = support::ReadWholeFile(output).find("{\"at\":\"start\"") != std::string::npos;
    }
    EXPECT_TRUE(listed) << support::ReadWholeFile(output);
    game.Signal(SIGTERM);
    const support::ProgramRun run = game.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("{\"at\":\"exit\""), std::string::npos) << run.out;
}

} // namespace
