/*
 * Builds a throwaway copy of the shipped content and starts the game on it inside the fuzzing
 * process. ScratchContent links the files into a temporary folder and leaves out the one the
 * caller supplies; BootGame then loads a project from such a folder and plays it for a fixed
 * number of frames. Since many runs share a process, BootGame resets the global state before it
 * starts and detaches its own objects from the globals before they are destroyed.
 */
#include "GameBoot.h"

#include "core/ECSDefinition.h"
#include "platform/Engine.h"
#include "platform/EngineTypes.h"
#include "platform/animation/Animation.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Layers.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "shell/GameMain.h"
#include "shell/GameTypes.h"
#include "shell/Singleton.h"

#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

#ifndef MERGEWOOD_SOURCE_ASSETS
#error "MERGEWOOD_SOURCE_ASSETS names the shipped content"
#endif

// Start-up takes about twenty frames (the fade); the rest is a little play on the restored world.
constexpr int bootFrames = 90;

// The type registries outlast a single run, so the static initializer fills them on the first call
// and later calls do nothing.
void RegisterOnce() {
    static const bool done = [] {
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        return true;
    }();
    (void)done;
}

} // namespace

ScratchContent::ScratchContent(const std::string& replaced) {
    static int made = 0; // two targets in one process (the regression suite) get a folder each
    root = fs::temp_directory_path() /
           ("mergewood-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    // A process id can come round again, so a folder left by an earlier process may already bear
    // this name.
    fs::remove_all(root);
    folder = root / "assets";
    dataFolder = root / "data";
    const fs::path source = MERGEWOOD_SOURCE_ASSETS;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        // The iterator reports a folder before what is inside it, so the parent exists by the time
        // a file is linked.
        if (entry.is_directory()) {
            fs::create_directories(folder / relative);
        } else if (relative != fs::path(replaced)) {
            fs::create_symlink(entry.path(), folder / relative);
        }
    }
}

ScratchContent::~ScratchContent() {
    // The error_code form does not throw for file system errors, which a destructor must not let
    // out.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// `path` must be the one left out of the links: opening a linked path would follow the link and
// truncate the shipped file.
void ScratchContent::Write(const std::string& path, const void* data, std::size_t size) const {
    std::ofstream out(folder / path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void BootGame(const fs::path& content, const fs::path& data) {
    RegisterOnce();
    // Each run starts as a fresh process would: no process-wide record, the default layers.
    Singleton::instance.reset();
    platform::Layers::ResetToDefaults();
    platform::Time::Reset();
    // A fixed seed, so a saved input draws the same numbers each time it is replayed.
    platform::Random::InitState(1);
    {
        platform::AssetDatabase assets(content);
        platform::PersistentStore store(data);
        Singleton::store = &store;
        auto engine = std::make_unique<platform::Engine>();
        try {
            assets.LoadProject();
            assets.Install(*engine);
            platform::Input::Reset();
            platform::Input::mouseStandsInForTouch = true;
            platform::InstallAnimation(*engine);
            platform::InstallNavigation(*engine);
            engine->SetScene(assets.LoadScene("GameScene"));
            // 90 frames of 1/60 s make 1.5 s of game time, unless the game asks to quit sooner.
            for (int frame = 0; frame < bootFrames && !engine->QuitRequested(); ++frame)
                engine->Frame(1.0f / 60.0f);
        } catch (const std::exception&) {
            // Reported content errors are the sound outcome; the program logs and exits 1.
        }
        // Reached after a caught error too. The engine goes first, while the assets, the store and
        // the record it may still use are alive; the global pointer is cleared before the local
        // store dies.
        engine.reset();
        Singleton::instance.reset();
        Singleton::store = nullptr;
    }
    platform::Layers::ResetToDefaults();
}

} // namespace fuzz
