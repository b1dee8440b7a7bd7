// Loading content must cost no more than linearly in its size. A scene whose objects form one
// long parent chain: the cost per object must not grow with the depth (listed root first and leaf
// first, with a behaviour on every object so that waking them is measured too). And the game's
// whole start-up over the stress level (StressLevel.h) and over one ten times its size: loading
// the scene and the level, building the navigation mesh, filing the entities and restoring the
// saved workers, up to the first playable frame. Prints RATIO load_10x_vs_1x after the table
// (goal: at most about 10).

#include "platform/EngineTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/SceneObject.h"

#include "shell/GameTypes.h"

#include "BenchReport.h"
#include "StressLevel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path WriteChain(int depth, bool leafFirst) {
    const fs::path folder =
        fs::temp_directory_path() / ("mergewood-chain-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(depth) + (leafFirst ? "-leaf" : "-root"));
    fs::create_directories(folder / "scenes");
    std::ofstream out(folder / "scenes" / "Chain.json");
    out << "{\"objects\": [\n";
    for (int n = 0; n < depth; ++n) {
        const int i = leafFirst ? depth - 1 - n : n;
        out << (n ? ",\n" : "") << "{\"id\": \"o" << i << "\", \"position\": [0, 1, 0]";
        if (i > 0) out << ", \"parent\": \"o" << i - 1 << "\"";
        out << ", \"behaviours\": [{\"type\": \"BoxCollider\"}]}";
    }
    out << "\n]}\n";
    return folder;
}

void BM_LoadChain(benchmark::State& state) {
    platform::RegisterEngineTypes();
    const int depth = static_cast<int>(state.range(0));
    const fs::path folder = WriteChain(depth, state.range(1) != 0);
    platform::AssetDatabase assets(folder);
    for (auto _ : state) {
        auto scene = assets.LoadScene("Chain");
        benchmark::DoNotOptimize(scene->Objects().back()->ActiveInHierarchy());
    }
    state.SetItemsProcessed(state.iterations() * depth);
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(BM_LoadChain)
    ->ArgsProduct({{2500, 10000, 40000}, {0, 1}})
    ->ArgNames({"depth", "leafFirst"})
    ->Unit(benchmark::kMillisecond);

namespace {

// Start-up over the stress level at `scale` times its size (200 workers); the content is written
// once, each iteration boots the game over it until it is ready to play.
void BM_LoadLevel(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const stress::Shape shape = stress::Shape::For(200 * scale);
    const fs::path content = stress::WriteContent(shape, "load-" + std::to_string(scale));
    int frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto game = std::make_unique<stress::Game>(content, 7);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frames = game->bootFrames;
        benchmark::DoNotOptimize(game->main);
    }
    state.counters["workers"] = shape.workers + shape.carriers;
    state.counters["boot_frames"] = frames;
    fs::remove_all(content);
}
BENCHMARK(BM_LoadLevel)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    return bench::RunWithRatios(argc, argv, [](bench::CapturingReporter& reporter) {
        auto& t = reporter.nanoseconds;
        if (reporter.Has("BM_LoadLevel/1") && reporter.Has("BM_LoadLevel/10"))
            bench::PrintRatio("load_10x_vs_1x", t["BM_LoadLevel/10"] / t["BM_LoadLevel/1"]);
    });
}
