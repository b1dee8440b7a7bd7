// The shipped game over a crowded level (StressLevel.h): what one frame of the game's update costs
// (systems, routines, animators, navigation, contacts: Engine::Frame headless) at 50, 200 and 1000
// workers, and what drawing it costs in the GL backend (SDL's offscreen driver, Mesa's llvmpipe
// where there is no GPU). Prints RATIO lines after the table:
//   stress_update_of_frame   update at 200 workers against the 16.7 ms frame (goal: at most 0.06)
//   stress_update_200_vs_50  update at 200 workers against 50 (goal: at most 4.4, linear growth)
//   stress_update_1000_vs_200 update at 1000 workers against 200 (goal: at most 5.5)
//   stress_draw_of_frame     drawing at 200 workers against the frame (measured, not budgeted)
// Each benchmark keeps its level across repetitions and probing runs, so the game plays on in
// its steady state: the materials have landed and the carriers walk.

#include "characters/CharacterComponent.h"
#include "game/GameStat.h"
#include "platform/EngineTypes.h"
#include "platform/navigation/NavAgent.h"
#include "platform/sdl/Window.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "shell/GameTypes.h"

#include "BenchReport.h"
#include "StressLevel.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

constexpr double frameBudgetNs = 1e9 / 60.0;
constexpr int settleFrames = 600; // the piles land, the carriers make their first trips
constexpr int measuredFrames = 600;

// One level at a time: the game's process-wide state (Singleton, the running engine) allows one.
struct Running {
    int workers = 0;
    bool windowed = false;
    std::unique_ptr<platform::sdl::Window> window;
    std::unique_ptr<stress::Game> game;
};
Running running;

int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

// The running level of that size, booted (afresh when asked) and played into its steady state.
stress::Game& GameOf(int workers, bool windowed, bool fresh = false) {
    if (!fresh && running.game && running.workers == workers && running.windowed == windowed)
        return *running.game;
    running.game.reset();
    running.window.reset();
    running.workers = workers;
    running.windowed = windowed;
    const stress::Shape shape = stress::Shape::For(workers);
    const std::string tag = std::to_string(workers) + (windowed ? "-draw" : "");
    if (!windowed) {
        running.game = std::make_unique<stress::Game>(shape, tag);
    } else {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        running.game = std::make_unique<stress::Game>(shape, tag, 7, [](platform::Engine&) {
            platform::sdl::WindowOptions options;
            options.vsync = false;
            options.audio = false;
            running.window = std::make_unique<platform::sdl::Window>(options);
            // The program's own rule (app/WindowLoop.cpp): no multisampling for a CPU rasteriser on
            // two cores or fewer.
            if (running.window->SoftwareRenderer() && UsableCores() <= 2) running.window->SetMsaaSamples(0);
        });
    }
    stress::Game& game = *running.game;
    game.FillPiles();
    for (int i = 0; i < settleFrames; ++i)
        game.Frame();
    return game;
}

// What the level holds right now, as counters: it shows the level is what it claims to be.
void CountLevel(benchmark::State& state, stress::Game& game) {
    GameMain& main = *game.main;
    int workers = 0, walking = 0, materials = 0;
    for (CharacterComponent* ch : main.gameStat.characterComponents)
        if (ch) {
            ++workers;
            if (ch->agent && ch->agent->enabled) ++walking;
        }
    Tamsel::EntityManager& entities = *main.masterSystem->entityManager;
    entities.Foreach<StockSpotGroup>([&](StockSpotGroup& g) {
        for (const StockSpotPerMaterialType& pile : g.data1->stockSpots)
            materials += static_cast<int>(pile.materials.size() + pile.effectMaterials.size());
    });
    entities.Foreach<MaterialCarryingSpotGroup>([&](MaterialCarryingSpotGroup& g) {
        if (!g.data2) return;
        for (const CarryingData& d : g.data2->carryingDatas)
            materials += static_cast<int>(d.getMaterials.size());
    });
    state.counters["workers"] = workers;
    state.counters["walking"] = walking;
    state.counters["materials"] = materials;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds spent in the engine's animation and navigation phases (the rest of a frame is the
// behaviours, the game's systems among them, and the routines).
struct PhaseClock {
    double animation = 0.0, navigation = 0.0;
};
PhaseClock phaseClock;

void TimePhases(platform::Engine& engine) {
    for (auto* phases : {&engine.animationPhase, &engine.navigationPhase}) {
        double* sum = phases == &engine.animationPhase ? &phaseClock.animation : &phaseClock.navigation;
        for (auto& phase : *phases)
            phase = [inner = std::move(phase), sum](float dt) {
                const double start = ThreadSeconds();
                inner(dt);
                *sum += ThreadSeconds() - start;
            };
    }
}

struct FrameCost {
    double total = 0.0, animation = 0.0, navigation = 0.0; // CPU microseconds per frame
};

// The measured frames of a freshly booted level.
FrameCost MeasureFrames(int workers) {
    stress::Game& game = GameOf(workers, false, true);
    TimePhases(*game.engine);
    phaseClock = {};
    const double start = ThreadSeconds();
    for (int i = 0; i < measuredFrames; ++i)
        game.Frame();
    const double perFrame = 1e6 / measuredFrames;
    return {(ThreadSeconds() - start) * perFrame, phaseClock.animation * perFrame,
            phaseClock.navigation * perFrame};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// The two sizes in turn, each booted afresh and playing the same frames (same seed, fixed frame
// time), so that the changing load of a shared machine falls on both alike. One iteration is one
// round; the counters are the medians of the rounds.
void StressGrowth(benchmark::State& state, int smallWorkers, int largeWorkers) {
    std::vector<double> small, large, ratios, animation, navigation;
    const std::string smallTag = std::to_string(smallWorkers), largeTag = std::to_string(largeWorkers);
    for (auto _ : state) {
        const FrameCost a = MeasureFrames(smallWorkers), b = MeasureFrames(largeWorkers);
        small.push_back(a.total);
        large.push_back(b.total);
        ratios.push_back(b.total / a.total);
        animation.push_back(b.animation / a.animation);
        navigation.push_back(b.navigation / a.navigation);
        state.counters["nav_us_" + largeTag] = b.navigation;
        state.counters["anim_us_" + largeTag] = b.animation;
    }
    state.counters["frame_us_" + smallTag] = Median(small);
    state.counters["frame_us_" + largeTag] = Median(large);
    state.counters["ratio"] = Median(ratios);
    // Which part grows how: the phases' own ratios.
    state.counters["animation_ratio"] = Median(animation);
    state.counters["navigation_ratio"] = Median(navigation);
}

void BM_StressGrowth(benchmark::State& state) {
    StressGrowth(state, 50, 200);
}
BENCHMARK(BM_StressGrowth)->Iterations(9)->Unit(benchmark::kMillisecond);

// Five times the full level: what grows faster than the workers (a walk over every pair of
// something) shows here long before it does at 200.
void BM_StressGrowthLarge(benchmark::State& state) {
    StressGrowth(state, 200, 1000);
}
BENCHMARK(BM_StressGrowthLarge)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StressUpdate(benchmark::State& state) {
    stress::Game& game = GameOf(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        game.Frame();
    CountLevel(state, game);
}
// For the table: each size on its own, in CPU time (on a shared machine the wall clock also counts
// the time other processes hold the core).
BENCHMARK(BM_StressUpdate)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Drawing and presenting one frame; the game's update between draws is not counted.
void BM_StressDraw(benchmark::State& state) {
    stress::Game* game = nullptr;
    try {
        game = &GameOf(static_cast<int>(state.range(0)), true);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("no window: ") + e.what()).c_str());
        return;
    }
    // Start-up set 60 frames a second; a measured draw must not wait for the next one.
    platform::Time::targetFrameRate = -1;
    platform::sdl::Window& window = *running.window;
    for (auto _ : state) {
        game->Frame();
        const auto start = std::chrono::steady_clock::now();
        window.Render(*game->engine->ActiveScene());
        window.Present();
        window.ShowPendingFrame(); // the rasteriser's share, which the game overlaps with its update
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    CountLevel(state, *game);
    state.counters["msaa"] = window.MsaaSamples();
    state.SetLabel(window.GlRenderer());
}
BENCHMARK(BM_StressDraw)->Arg(200)->Unit(benchmark::kMillisecond)->Repetitions(3)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    return bench::RunWithRatios(argc, argv, [](bench::CapturingReporter& reporter) {
        // The runs are over: the last level and its window close before the figures print.
        running.game.reset();
        running.window.reset();

        const std::string growth = "BM_StressGrowth";
        if (reporter.Has(growth)) {
            bench::PrintRatio("stress_update_of_frame",
                              reporter.Counter(growth, "frame_us_200") * 1e3 / frameBudgetNs);
            bench::PrintRatio("stress_update_200_vs_50", reporter.Counter(growth, "ratio"));
        }
        const std::string large = "BM_StressGrowthLarge";
        if (reporter.Has(large))
            bench::PrintRatio("stress_update_1000_vs_200", reporter.Counter(large, "ratio"));
        const std::string d200 = "BM_StressDraw/200";
        // Drawing is timed by the wall clock: llvmpipe rasterises on threads of its own.
        if (reporter.Has(d200))
            bench::PrintRatio("stress_draw_of_frame", reporter.nanoseconds[d200] / frameBudgetNs);
    });
}
