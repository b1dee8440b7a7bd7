#include "BackgroundSaves.h"

#include "platform/storage/PersistentStore.h"
#include "shell/Singleton.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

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

// On a phone the notice comes from another thread, maybe mid-frame: the record that frame is
// changing is left alone, committed at the frame's end and on disk before the next frame starts.
TEST(BackgroundSaves, TheFramesPendingRecordIsOnDiskBeforeTheNextFrame) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    support::TempFolder folder("background");
    support::TestFiles files;
    files.SlowSyncs(std::chrono::milliseconds(30));
    {
        platform::PersistentStore store(folder.Path(), files);
        Singleton::store = &store;
        Singleton::instance = std::make_unique<Singleton>();
        Singleton::commitEachFrame = true;
        BackgroundSaves watch(store);
        SaveData& record = Singleton::instance->saveData;
        record.money = 1111;
        Singleton::instance->Save();
        Singleton::CommitFrame(); // the last frame's record, still with the writer
        record.money = 2222;
        Singleton::instance->Save(); // this frame's, half made
        std::thread([] {
            SDL_Event event{};
            event.type = SDL_APP_WILLENTERBACKGROUND;
            SDL_PushEvent(&event);
        }).join();
        EXPECT_NE(ReadFile(folder / "GameSave").find("\"money\":1111,"), std::string::npos);
        Singleton::CommitFrame();
        watch.FlushIfLeaving();
        EXPECT_NE(ReadFile(folder / "GameSave").find("\"money\":2222,"), std::string::npos);
        Singleton::commitEachFrame = false;
        Singleton::instance.reset();
        Singleton::store = nullptr;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
