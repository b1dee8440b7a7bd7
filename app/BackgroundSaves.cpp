/*
 * Waits for the store's writes inside an event watch and raises an atomic flag there, which the
 * game's thread takes later.
 */
#include "BackgroundSaves.h"

#include "platform/storage/PersistentStore.h"
#include "shell/Singleton.h"

#include <SDL2/SDL.h>

int BackgroundSaves::OnEvent(void* userdata, SDL_Event* event) {
    if (event->type == SDL_APP_WILLENTERBACKGROUND || event->type == SDL_APP_DIDENTERBACKGROUND ||
        event->type == SDL_APP_TERMINATING) {
        auto* self = static_cast<BackgroundSaves*>(userdata);
        self->store.WaitForWrites();
        self->leaving = true;
    }
    return 0; // ignored for a watch
}

BackgroundSaves::BackgroundSaves(platform::PersistentStore& store) : store(store) {
    SDL_AddEventWatch(OnEvent, this);
}

BackgroundSaves::~BackgroundSaves() {
    SDL_DelEventWatch(OnEvent, this);
}

void BackgroundSaves::FlushIfLeaving() {
    // Reading and clearing are one step, so a notice raised meanwhile is kept, and several notices
    // before one call cost one wait.
    if (leaving.exchange(false)) Singleton::WaitForSaves();
}
