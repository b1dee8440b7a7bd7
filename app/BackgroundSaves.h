#pragma once

namespace platform {
class PersistentStore;
}

// While it lives, the system's notice that the app goes to the background (SDL's
// will-/did-enter-background events) or is being ended waits for the store's writes: a phone may
// end a suspended app without another word. SDL calls the watch on the thread that raised the event, at once,
// not when the frame loop next pumps events.
class BackgroundSaves {
public:
    explicit BackgroundSaves(platform::PersistentStore& store);
    ~BackgroundSaves();
    BackgroundSaves(const BackgroundSaves&) = delete;
    BackgroundSaves& operator=(const BackgroundSaves&) = delete;

private:
    platform::PersistentStore& store;
};
