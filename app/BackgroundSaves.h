#pragma once

#include <atomic>

namespace platform {
class PersistentStore;
}

// While it lives, the system's notice that the app goes to the background (SDL's
// will-/did-enter-background events) or is being ended waits for the store's writes: a phone may
// end a suspended app without another word. SDL calls the watch on the thread that raised the
// event, at once, not when the frame loop next pumps events; there it may be mid-frame, so the
// record the frame is changing is not touched: the loop commits it at the frame's end and
// FlushIfLeaving() syncs it before the next frame starts.
class BackgroundSaves {
public:
    explicit BackgroundSaves(platform::PersistentStore& store);
    ~BackgroundSaves();
    BackgroundSaves(const BackgroundSaves&) = delete;
    BackgroundSaves& operator=(const BackgroundSaves&) = delete;

    // On the game's thread, after pumping events: when such a notice came, commits the pending
    // record and waits until it is on disk (touches the disk).
    void FlushIfLeaving();

private:
    static int OnEvent(void* userdata, union SDL_Event* event);

    platform::PersistentStore& store;
    std::atomic<bool> leaving{false};
};
