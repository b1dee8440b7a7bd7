#include "BackgroundSaves.h"

#include "platform/storage/PersistentStore.h"

#include <SDL2/SDL.h>

namespace {

int OnEvent(void* userdata, SDL_Event* event) {
    if (event->type == SDL_APP_WILLENTERBACKGROUND || event->type == SDL_APP_DIDENTERBACKGROUND ||
        event->type == SDL_APP_TERMINATING)
        static_cast<platform::PersistentStore*>(userdata)->WaitForWrites();
    return 0; // ignored for a watch
}

} // namespace

BackgroundSaves::BackgroundSaves(platform::PersistentStore& store) : store(store) {
    SDL_AddEventWatch(OnEvent, &store);
}

BackgroundSaves::~BackgroundSaves() {
    SDL_DelEventWatch(OnEvent, &store);
}
