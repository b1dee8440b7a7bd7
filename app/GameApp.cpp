#include "GameApp.h"

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineTypes.h"
#include "platform/animation/Animation.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InstallInput.h"
#include "platform/input/ReplaySource.h"
#include "platform/math/Random.h"
#include "platform/physics/Contacts.h"
#include "platform/scene/SceneDump.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "platform/ui/UiDump.h"
#include "shell/GameMain.h"
#include "shell/GameTypes.h"
#include "shell/Singleton.h"

#include "FrameStats.h"
#include "WindowLoop.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// --assets, else the folder shipped beside the program, else the source tree it was built from.
fs::path FindAssets(const CommandLine& cl) {
    if (!cl.assetsDir.empty()) return cl.assetsDir;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path candidate : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
            if (fs::exists(candidate / "scenes" / "GameScene.json", ec)) return candidate;
    }
    return MERGEWOOD_SOURCE_ASSETS;
}

GameMain* FindGameMain(platform::Engine& engine) {
    platform::Scene* scene = engine.ActiveScene();
    return scene ? scene->FindBehaviour<GameMain>(true) : nullptr;
}

} // namespace

int RunGame(const CommandLine& cl) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    if (cl.seed) platform::Random::InitState(*cl.seed);

    platform::AssetDatabase assets(FindAssets(cl));
    std::optional<platform::ReplaySource> replay;
    std::unique_ptr<platform::InputRecorder> recorder;
    try {
        assets.LoadProject();
        if (!cl.replayFile.empty()) replay = platform::ReplaySource::Load(cl.replayFile);
        if (!cl.recordFile.empty()) recorder = std::make_unique<platform::InputRecorder>(cl.recordFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mergewood: error: %s\n", e.what());
        return 1;
    }

    platform::PersistentStore store(cl.dataDir.empty() ? platform::PersistentStore::DefaultFolder()
                                                       : fs::path(cl.dataDir));
    Singleton::store = &store;
    platform::Application::dataPath = store.Folder().string();

    platform::Engine engine;
    assets.Install(engine);
    platform::Input::Reset();
    std::unique_ptr<WindowLoop> window;
    if (!cl.headless) {
        try {
            window = std::make_unique<WindowLoop>(engine, cl);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mergewood: error: no window: %s\n", e.what());
            return 1;
        }
    } else {
        platform::Input::mouseStandsInForTouch = true;
    }
    platform::InstallInput(engine, replay ? &*replay : nullptr, recorder.get());
    platform::InstallAnimation(engine);
    platform::InstallPhysicsContacts(engine);

    try {
        engine.SetScene(assets.LoadScene("GameScene"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mergewood: error: %s\n", e.what());
        return 1;
    }

    FrameStats stats;
    const float fixedDt = cl.fixedDt.value_or(1.0f / 60.0f);
    bool started = false;
    long frame = 0;
    int exitCode = 0;
    try {
        for (;;) {
            if (cl.frames && frame >= *cl.frames) break;
            if (window && !window->PumpEvents()) break;
            const float dt = window && !cl.fixedDt ? window->FrameDelta() : fixedDt;
            stats.BeginFrame();
            engine.Frame(dt);
            stats.EndFrame(window ? window->LastRenderSeconds() : 0.0);
            if (window) window->AfterFrame(frame);
            ++frame;

            if (engine.QuitRequested()) {
                exitCode = engine.ExitCode();
                break;
            }
            // The scene is searched only until start-up has finished, not every frame of play.
            GameMain* main = started ? nullptr : FindGameMain(engine);
            if (main && main->IsLoaded()) {
                started = true;
                // Replays and recordings count frames from the first frame after start-up.
                if (replay) replay->Start();
                if (recorder) recorder->Start();
                if (cl.dumpUi)
                    for (const std::string& line : platform::UiDump::Lines(*engine.ActiveScene()))
                        std::printf("%s\n", line.c_str());
            }
        }
        if (window && !cl.screenshotFile.empty()) window->FinalScreenshot();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mergewood: error: %s\n", e.what());
        exitCode = 1;
    }
    if (recorder) recorder->Finish();
    if (!cl.dumpStateFile.empty() && engine.ActiveScene()) {
        std::FILE* out = std::fopen(cl.dumpStateFile.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "mergewood: cannot write %s\n", cl.dumpStateFile.c_str());
            if (exitCode == 0) exitCode = 1;
        } else {
            std::fprintf(out, "%s\n", platform::DumpScene(*engine.ActiveScene()).dump(1).c_str());
            std::fclose(out);
        }
    }
    if (cl.stats) stats.Print(stdout);
    if (!started && exitCode == 0 && cl.frames && *cl.frames > 0 && cl.dumpUi)
        std::fprintf(stderr, "mergewood: start-up had not finished after %ld frames; no UI to dump\n", frame);
    return exitCode;
}
