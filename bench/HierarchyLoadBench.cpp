// Loading a scene whose objects form one long parent chain: the cost per object must not grow
// with the depth. Listed root first and leaf first, with a behaviour on every object so that
// waking them is measured too.

#include "platform/EngineTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/SceneObject.h"

#include <benchmark/benchmark.h>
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

BENCHMARK_MAIN();
