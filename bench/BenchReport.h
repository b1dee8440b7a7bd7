#pragma once

// The reporter every benchmark program here prints through: the usual table, and each benchmark's
// time per iteration and counters kept for the RATIO lines printed after it. RunWithRatios is the
// main() of such a program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

// Keeps each benchmark's real and CPU time per iteration (ns) and its counters: the median when
// repetitions give one, else the last run.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    std::map<std::string, double> cpuNanoseconds; // the thread's CPU time: a crowded machine's waits left out
    std::map<std::string, std::map<std::string, double>> counters;

    // No colours: the RATIO lines after the table must start clean.
    CapturingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto& id = run.run_name;
            const std::string name = id.function_name + (id.args.empty() ? "" : "/" + id.args);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type != Run::RT_Iteration || medians.count(name))) continue;
            if (run.error_occurred) continue;
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            nanoseconds[name] = run.GetAdjustedRealTime() * toNs;
            cpuNanoseconds[name] = run.GetAdjustedCPUTime() * toNs;
            for (const auto& [counter, value] : run.counters)
                counters[name][counter] = value;
            if (median) medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool Has(const std::string& name) const { return nanoseconds.count(name) != 0; }
    // A counter of a benchmark, or a negative value when it has none.
    double Counter(const std::string& name, const std::string& counter) const {
        const auto b = counters.find(name);
        if (b == counters.end()) return -1.0;
        const auto c = b->second.find(counter);
        return c == b->second.end() ? -1.0 : c->second;
    }

private:
    std::set<std::string> medians;
};

inline void PrintRatio(const char* name, double value) {
    std::printf("RATIO %s %.3f\n", name, value);
}

// Runs the benchmarks the command line asks for through a CapturingReporter, then hands it to
// printRatios for the RATIO lines. Returns main's exit status: 1 for an argument it does not know.
inline int RunWithRatios(int argc, char** argv, const std::function<void(CapturingReporter&)>& printRatios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}

} // namespace bench
