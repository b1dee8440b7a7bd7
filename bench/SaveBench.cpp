// What one save of a large record costs the frame: the whole durable write (serialise, temporary
// file, flush, rename, folder flush) against what the main thread pays when the game saves.
// Prints RATIO lines (fractions of a 60 Hz frame) after the table.

#include "platform/storage/PersistentStore.h"
#include "shell/SaveData.h"
#include "shell/Singleton.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double frameSeconds = 1.0 / 60.0;

// 200 workers and ten building spots, each building with three materials of twelve parts.
SaveData LargeRecord() {
    SaveData record;
    record.initialized = true;
    record.money = 123456789012;
    record.humanLevel = 57;
    record.incomeLevel = 31;
    for (int i = 0; i < 200; ++i)
        record.existCharacterInfos.emplace_back(i % 6, i % 3 == 0 ? -1 : i % 20);
    for (int spot = 0; spot < 10; ++spot) {
        std::vector<BuildingConditionsPerMaterialType> conditions(3);
        for (int m = 0; m < 3; ++m) {
            conditions[static_cast<size_t>(m)].materialType = static_cast<MaterialType>(m);
            for (int part = 0; part < 12; ++part)
                conditions[static_cast<size_t>(m)].materialConditions.push_back((part + spot) % 3 != 0);
        }
        record.buildingConditions.Add(100 + spot, std::move(conditions));
        record.buildingLevel.Add(100 + spot, spot % 4);
    }
    for (int spot = 0; spot < 20; ++spot)
        record.workingSpotLockData.Add(spot, spot > 8);
    return record;
}

// A store in a folder of its own on the temporary disk, removed afterwards.
struct BenchStore {
    fs::path folder = fs::temp_directory_path() / ("mergewood-save-bench-" + std::to_string(::getpid()));
    platform::PersistentStore store{folder};
    Singleton single;

    BenchStore() {
        single.saveData = LargeRecord();
        Singleton::store = &store;
    }
    ~BenchStore() {
        Singleton::store = nullptr;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// The old save: serialise, then write to disk and wait for it, all on the main thread.
void BM_SaveSync(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) {
        ++b.single.saveData.money;
        b.store.Set(Singleton::SaveDataPath, b.single.saveData.ToJson());
        if (!b.store.Save()) state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(b.single.saveData.ToJson().size());
}

// What the game's save costs the main thread.
void BM_SaveMainThread(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) {
        ++b.single.saveData.money;
        b.single.Save();
    }
}

BENCHMARK(BM_SaveSync)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_SaveMainThread)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// Keeps each benchmark's seconds per iteration while printing the usual table: the median of the
// repetitions when there are some, else the last run.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    // No colours: the RATIO lines after the table must start clean.
    CapturingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const double perIteration =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration && !medians.count(name)) seconds[name] = perIteration;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds[name] = perIteration;
                medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const char* name, const char* benchmarkName) {
        if (auto it = reporter.seconds.find(benchmarkName); it != reporter.seconds.end())
            std::printf("RATIO %s %.4f\n", name, it->second / frameSeconds);
    };
    ratio("save_sync_of_frame", "BM_SaveSync");
    ratio("save_main_thread_of_frame", "BM_SaveMainThread");
    return 0;
}
