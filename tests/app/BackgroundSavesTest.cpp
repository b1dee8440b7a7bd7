#include "BackgroundSaves.h"

#include "platform/storage/PersistentStore.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system's notice comes before the app is suspended: the record must be on disk when the
// notice has been handled, however far behind the writer was.
TEST(BackgroundSaves, GoingToTheBackgroundWaitsUntilTheRecordIsOnDisk) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    support::TempFolder folder("background");
    support::TestFiles files;
    files.SlowSyncs(std::chrono::milliseconds(30));
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_TERMINATING}) {
        SCOPED_TRACE(type);
        platform::PersistentStore store(folder.Path(), files);
        BackgroundSaves watch(store);
        const std::string value = "before suspending " + std::to_string(type);
        store.Set("GameSave", value);
        store.SaveInBackground();
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
        EXPECT_EQ(ReadFile(folder / "GameSave"), value);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
