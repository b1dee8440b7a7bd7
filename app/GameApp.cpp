#include "GameApp.h"

#include "autoplay/AutoPlayer.h"
#include "autoplay/RunReport.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineTypes.h"
#include "platform/animation/Animation.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/audio/AudioMixer.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InstallInput.h"
#include "platform/input/ReplaySource.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Contacts.h"
#include "platform/scene/SceneDump.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "platform/ui/UiDump.h"
#include "services/SoundSystem.h"
#include "shell/CharacterDump.h"
#include "shell/GameMain.h"
#include "shell/GameTypes.h"
#include "shell/Singleton.h"

#include "AudioOut.h"
#include "BackgroundSaves.h"
#include "FrameStats.h"
#include "InvariantWatch.h"
#include "WindowLoop.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// SIGTERM or SIGINT, once one came. The handler only notes it: the loop ends the game after the
// frame, with the record on disk.
volatile std::sig_atomic_t leaveSignal = 0;

void OnLeaveSignal(int signal) {
    leaveSignal = signal;
}

void WatchLeaveSignals() {
    struct sigaction action {};
    action.sa_handler = OnLeaveSignal;
    sigemptyset(&action.sa_mask);
    // A second signal while the record is being written ends the game at once.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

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

// The --dump-ui lines: the visible user interface, then the live workers and work spots, each
// line tagged with when it was taken ("start" or "exit"). Each is flushed at once: a windowed
// game's reader (stdout a file or a pipe) sees the start lines while the game still runs.
void DumpUi(platform::Engine& engine, const std::string& at) {
    if (!engine.ActiveScene()) return;
    for (const std::string& line : platform::UiDump::Lines(*engine.ActiveScene())) {
        std::printf("{\"at\":\"%s\",%s\n", at.c_str(), line.c_str() + 1);
        std::fflush(stdout);
    }
    GameMain* main = FindGameMain(engine);
    if (!main || !main->IsLoaded() || !main->masterSystem) return;
    for (const std::string& line :
         CharacterDump::Lines(main->gameStat, *main->masterSystem->entityManager, at)) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

// What one run of the game holds, in the order it is built and torn down.
struct Session {
    const CommandLine& cl;
    platform::AssetDatabase assets;
    std::optional<platform::ReplaySource> replay;
    std::unique_ptr<platform::InputRecorder> recorder;
    platform::PersistentStore store;
    platform::Engine engine;
    std::unique_ptr<WindowLoop> window;
    std::optional<BackgroundSaves> backgroundSaves; // goes before the store
    std::unique_ptr<AutoPlayer> autoplayer;
    std::unique_ptr<RunReport> report;
    FrameStats stats;
    std::optional<InvariantWatch> watch;
    std::optional<AudioOut> audioOut;
    bool started = false;
    long frame = 0;
    double playedSeconds = 0.0; // game time of all frames run: the --clock clock runs with it
    GameMain* main = nullptr;   // once started, of the scene mainScene
    platform::Scene* mainScene = nullptr;

    // The loaded game of the running scene, found again after a reload; none before start-up.
    GameMain* Playing() {
        if (!started || !engine.ActiveScene()) return nullptr;
        if (engine.ActiveScene() != mainScene) {
            mainScene = engine.ActiveScene();
            main = FindGameMain(engine);
        }
        return main && main->IsLoaded() ? main : nullptr;
    }

    explicit Session(const CommandLine& commandLine)
        : cl(commandLine), assets(FindAssets(commandLine)),
          store(commandLine.dataDir.empty() ? platform::PersistentStore::DefaultFolder()
                                            : fs::path(commandLine.dataDir)) {
        stats.keepFrames = commandLine.stats;
    }
};

// The project file, the replay to play and the recording to write; false after saying why.
bool OpenInputs(Session& s) {
    try {
        s.assets.LoadProject();
        if (!s.cl.replayFile.empty()) s.replay = platform::ReplaySource::Load(s.cl.replayFile);
        if (!s.cl.recordFile.empty()) s.recorder = std::make_unique<platform::InputRecorder>(s.cl.recordFile);
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        return false;
    }
    if (!s.cl.audioOutFile.empty()) {
        s.audioOut.emplace(platform::AudioMixer::Main());
        if (!s.audioOut->Open(s.cl.audioOutFile)) return false;
    }
    return true;
}

// The clock the record's lastSaveTime is stamped by. Headless runs and replays must replay byte
// for byte, so they read no wall clock: none, or the --clock one that runs with game time.
Singleton::Clock ChooseClock(Session& s) {
    if (s.cl.clock)
        return [&s] {
            const auto start = *s.cl.clock;
            const auto played = static_cast<std::int64_t>(s.playedSeconds);
            return played > std::numeric_limits<std::int64_t>::max() - start
                       ? std::numeric_limits<std::int64_t>::max()
                       : start + played;
        };
    if (s.cl.headless || !s.cl.replayFile.empty()) return nullptr;
    return [] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(
            duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    };
}

bool OpenEngine(Session& s) {
    Singleton::store = &s.store;
    Singleton::clock = ChooseClock(s);
    // Every record that reaches the disk is the state at the end of a frame.
    Singleton::commitEachFrame = true;
    platform::Application::dataPath = s.store.Folder().string();
    s.assets.Install(s.engine);
    platform::Input::Reset();
    if (!s.cl.headless) {
        try {
            s.window = std::make_unique<WindowLoop>(s.engine, s.cl);
            s.backgroundSaves.emplace(s.store);
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("no window: ") + e.what());
            return false;
        }
    } else {
        platform::Input::mouseStandsInForTouch = true;
    }
    if (!s.cl.autoplay.empty()) {
        s.autoplayer = std::make_unique<AutoPlayer>(s.cl.autoplay, s.cl.seed.value_or(0));
        // Its events are queued before the input step reads them, as a replay's are.
        s.engine.inputPhase.push_back([&s] {
            if (GameMain* main = s.Playing())
                s.autoplayer->Frame(*s.engine.ActiveScene(), *main, platform::Time::deltaTime);
        });
    }
    platform::InstallInput(s.engine, s.replay ? &*s.replay : nullptr, s.recorder.get());
    platform::InstallAnimation(s.engine);
    platform::InstallNavigation(s.engine);
    platform::InstallPhysicsContacts(s.engine);
    try {
        s.engine.SetScene(s.assets.LoadScene("GameScene"));
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        return false;
    }
    return true;
}

// Once start-up has finished: replays and recordings count frames from the next one.
void OnStarted(Session& s) {
    s.started = true;
    s.stats.MarkLoaded();
    if (!s.cl.reportDir.empty()) {
        const ResourcesData* resources = Singleton::instance ? Singleton::instance->resourceData : nullptr;
        s.report = std::make_unique<RunReport>(
            s.cl.reportDir, resources ? static_cast<int>(resources->mergeableTypes.size()) : 0);
        GameMain* main = s.Playing();
        if (main && !s.report->Start(*main, 0)) s.engine.Quit(1);
        if (s.autoplayer) {
            // What the player did, beside the table, for whoever reads the run.
            auto log = std::make_shared<std::ofstream>(fs::path(s.cl.reportDir) / "actions.log");
            s.autoplayer->onAction = [log](double seconds, const std::string& what) {
                char at[32];
                std::snprintf(at, sizeof at, "%.2f ", seconds);
                *log << at << what << "\n";
            };
        }
    }
    if (s.replay) s.replay->Start();
    if (s.recorder) s.recorder->Start();
    if (s.audioOut) s.audioOut->Start();
    if (s.cl.dumpUi) DumpUi(s.engine, "start");
}

// Frames until the count is reached, the window closes or the game quits; the exit code.
int RunFrames(Session& s) {
    const float fixedDt = s.cl.fixedDt.value_or(1.0f / 60.0f);
    if (s.cl.checkInvariants) s.watch.emplace(fixedDt, s.cl.frames);
    try {
        for (;;) {
            if (s.cl.frames && s.frame >= *s.cl.frames) break;
            if (leaveSignal) {
                platform::Log::Info(std::string(leaveSignal == SIGINT ? "SIGINT" : "SIGTERM") +
                                    ": the game is saved and ends");
                break;
            }
            s.stats.BeginFrame();
            if (s.window && !s.window->PumpEvents()) break;
            if (s.backgroundSaves) s.backgroundSaves->FlushIfLeaving();
            const float dt = s.window && !s.cl.fixedDt ? s.window->FrameDelta() : fixedDt;
            s.stats.BeginUpdate();
            s.engine.Frame(dt);
            s.playedSeconds += dt;
            Singleton::CommitFrame();
            if (s.audioOut && !s.audioOut->AfterFrame(dt)) return 1;
            s.stats.EndUpdate(s.window ? s.window->LastRenderSeconds() : 0.0);
            if (s.window) s.window->AfterFrame(s.frame);
            s.stats.EndFrame(s.window ? s.window->LastPaceSeconds() : 0.0);
            ++s.frame;
            if (GameMain* main = s.report ? s.Playing() : nullptr)
                if (!s.report->AfterFrame(platform::Time::deltaTime, *main,
                                          s.autoplayer ? s.autoplayer->Actions() : 0))
                    return 1;

            if (s.engine.QuitRequested()) return s.engine.ExitCode();
            if (s.watch && s.started && !s.watch->AfterFrame(s.engine, s.frame)) return 3;
            // The scene is searched only until start-up has finished, not every frame of play.
            GameMain* main = s.started ? nullptr : FindGameMain(s.engine);
            if (main && main->IsLoaded()) OnStarted(s);
        }
        if (s.window && !s.cl.screenshotFile.empty() && !s.window->FinalScreenshot()) return 1;
        if (s.watch && !s.watch->AtEnd(s.frame)) return 3;
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        // The frame broke off half done: the record waiting for its end is no state the game was in.
        if (Singleton::instance) Singleton::instance->commitPending = false;
        return 1;
    }
    return 0;
}

bool FinishRecording(Session& s) {
    if (!s.recorder) return true;
    try {
        s.recorder->Finish();
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        return false;
    }
    return true;
}

// --dump-state: the scene's reflected state, written whole or reported as failed.
bool DumpState(Session& s) {
    if (s.cl.dumpStateFile.empty() || !s.engine.ActiveScene()) return true;
    const std::string text = platform::DumpScene(*s.engine.ActiveScene()).dump(1) + "\n";
    std::FILE* out = std::fopen(s.cl.dumpStateFile.c_str(), "w");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose flushes: a full disk may only show here.
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok)
        platform::Log::Error(s.cl.dumpStateFile + ": cannot write the state dump: " + std::strerror(errno));
    return ok;
}

} // namespace

int RunGame(const CommandLine& cl) {
    // Not a window nobody sees: the offscreen driver only when asked for by name.
    if (!cl.headless && !WindowLoop::DisplayFound()) {
        platform::Log::Error("no display found; use --headless, or run under xvfb-run");
        return 1;
    }
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    if (cl.seed) platform::Random::InitState(*cl.seed);
    // Each game built from now on, a reloaded one too, starts muted; the saved switch stays as it is.
    SoundSystem::muteEveryGame = cl.mute;

    WatchLeaveSignals();
    Session s(cl);
    if (s.store.InUseElsewhere()) {
        platform::Log::Error("the saved game in " + s.store.Folder().string() +
                             " is in use by another copy of Mergewood");
        return 4;
    }
    if (!OpenInputs(s) || !OpenEngine(s)) return 1;
    int exitCode = RunFrames(s);
    // Quitting waits for the record to reach the disk; a failure there is the store's to say.
    Singleton::WaitForSaves();
    Singleton::clock = nullptr; // it reads the session
    if (cl.dumpUi && s.started) DumpUi(s.engine, "exit");
    // Each of these reports its own failure; the saved record is not theirs to spoil.
    if (!FinishRecording(s) && exitCode == 0) exitCode = 1;
    if (!DumpState(s) && exitCode == 0) exitCode = 1;
    if (s.audioOut && !s.audioOut->Finish() && exitCode == 0) exitCode = 1;
    if (s.report && !s.report->Finish() && exitCode == 0) exitCode = 1;
    if (cl.stats) s.stats.Print(stdout);
    if (!s.started && exitCode == 0 && cl.frames && *cl.frames > 0 && cl.dumpUi)
        platform::Log::Warning("start-up had not finished after " + std::to_string(s.frame) +
                               " frames; no UI to dump");
    return exitCode;
}
