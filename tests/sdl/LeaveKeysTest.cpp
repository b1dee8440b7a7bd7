// Leaving the windowed game by key, and when a window counts as seen.
#include "WindowFixture.h"
#include "support/EnvironmentVariable.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

using platform::sdl::Window;

namespace {

using support::EnvironmentVariable;

class LeaveKeys : public WindowTest {
protected:
    void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

} // namespace

// Escape on the desktop and the back key on Android close the window as its close button does;
// letting go of them, or any other key, does not.
TEST_F(LeaveKeys, EscapeAndTheBackKeyCloseTheWindow) {
    struct Case {
        const char* what;
        Uint32 type;
        SDL_Keycode key;
        bool open; // after the frame's events
    };
    for (const Case& c :
         {Case{"Escape", SDL_KEYDOWN, SDLK_ESCAPE, false}, Case{"back key", SDL_KEYDOWN, SDLK_AC_BACK, false},
          Case{"Escape let go", SDL_KEYUP, SDLK_ESCAPE, true},
          Case{"another key", SDL_KEYDOWN, SDLK_SPACE, true}}) {
        SCOPED_TRACE(c.what);
        Open(SmallWindow());
        if (!window) return;
        ASSERT_TRUE(window->PumpEvents()); // the new window's own events
        Key(c.type, c.key);
        EXPECT_EQ(window->PumpEvents(), c.open);
        EXPECT_EQ(window->PumpEvents(), c.open); // closed stays closed
    }
}

TEST(DisplayFound, ADisplayServerOrAVideoDriverAskedForByName) {
    struct Case {
        const char *display, *wayland, *driver;
        bool found;
    };
    for (const Case& c :
         {Case{nullptr, nullptr, nullptr, false}, Case{"", "", "", false}, Case{":0", nullptr, nullptr, true},
          Case{nullptr, "wayland-0", nullptr, true}, Case{nullptr, nullptr, "offscreen", true}}) {
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-") + " " +
                     (c.driver ? c.driver : "-"));
        EnvironmentVariable display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
            driver("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(Window::DisplayFound(), c.found);
    }
}
