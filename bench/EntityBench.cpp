// Entity manager walks against a plain loop over the same component pointers, and the cost of
// announcing and withdrawing an entity through the event hub. Prints RATIO lines after the table.

#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "economy/TapEffectComponent.h"
#include "economy/TapEffectGroup.h"
#include "game/GameEvent.h"
#include "platform/scene/Scene.h"
#include "production/BuildSpotComponent.h"
#include "shell/GameTypes.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Tamsel;

namespace {

// N tap effect entities announced to a manager, and the same components in a plain vector.
struct World {
    platform::Scene scene{"bench", true};
    EntityManager manager;
    std::vector<TapEffectComponent*> components;

    explicit World(int n) {
        components.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto* holder = scene.CreateObject("e")->AddBehaviour<EntityComponent>();
            holder->components.push_back(std::make_unique<TapEffectComponent>());
            Entity* e = holder->ToEntity();
            manager.AddEntity(e);
            components.push_back(e->GetComponent<TapEffectComponent>());
        }
    }
};

World& WorldOf(int n) {
    static std::map<int, std::unique_ptr<World>> worlds;
    auto& w = worlds[n];
    if (!w) w = std::make_unique<World>(n);
    return *w;
}

void BM_Foreach(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.manager.Foreach<TapEffectGroup>([](TapEffectGroup& g) { g.data1->proceed += 1.0f; });
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(w.components.front()->proceed);
}

void BM_PlainLoop(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (TapEffectComponent* c : w.components)
            c->proceed += 1.0f;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(w.components.front()->proceed);
}

// The two walks taken in turn within one run, so that a busy machine slows both alike; the order
// alternates so that neither always finds the components the other just brought into cache.
void BM_ForeachAgainstPlainLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    World& w = WorldOf(static_cast<int>(state.range(0)));
    double foreachSeconds = 0.0, plainSeconds = 0.0;
    auto foreach = [&] {
        const auto start = Clock::now();
        w.manager.Foreach<TapEffectGroup>([](TapEffectGroup& g) { g.data1->proceed += 1.0f; });
        benchmark::ClobberMemory();
        foreachSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto plain = [&] {
        const auto start = Clock::now();
        for (TapEffectComponent* c : w.components)
            c->proceed += 1.0f;
        benchmark::ClobberMemory();
        plainSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    bool foreachFirst = true;
    for (auto _ : state) {
        if (foreachFirst) {
            foreach ()
                ;
            plain();
        } else {
            plain();
            foreach ()
                ;
        }
        foreachFirst = !foreachFirst;
    }
    benchmark::DoNotOptimize(w.components.front()->proceed);
    const double n = static_cast<double>(state.iterations());
    state.counters["foreach_us"] = foreachSeconds / n * 1e6;
    state.counters["plain_us"] = plainSeconds / n * 1e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? foreachSeconds / plainSeconds : 0.0;
}

// A work spot with a build spot joins four chunks (the four work spot groups).
void BM_AnnounceWithdraw(benchmark::State& state) {
    platform::Scene scene("bench", true);
    GameEvent gameEvent;
    EntityManager manager(gameEvent);
    auto make = [&] {
        auto* holder = scene.CreateObject("spot")->AddBehaviour<EntityComponent>();
        holder->components.push_back(std::make_unique<WorkSpotComponent>());
        holder->components.push_back(std::make_unique<BuildSpotComponent>());
        return holder->ToEntity();
    };
    for (int i = 0; i < 64; ++i)
        gameEvent.onSpawnedEntity.Invoke(make()); // other members around it
    Entity* entity = make();
    for (auto _ : state) {
        gameEvent.onSpawnedEntity.Invoke(entity);
        gameEvent.onRemovedEntity.Invoke(entity);
    }
    state.counters["chunks"] = 4;
}

// Making an entity as the game does (holder, two components, ToEntity, announced to every chunk)
// and freeing it again after withdrawing it, per entity: what a pool's churn or a level load costs.
void BM_MakeAndFreeEntities(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    EntityManager manager;
    std::vector<std::unique_ptr<EntityComponent>> holders;
    holders.reserve(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            auto holder = std::make_unique<EntityComponent>();
            holder->components.push_back(std::make_unique<WorkSpotComponent>());
            holder->components.push_back(std::make_unique<BuildSpotComponent>());
            manager.AddEntity(holder->ToEntity());
            holders.push_back(std::move(holder));
        }
        for (auto& holder : holders)
            manager.RemoveEntity(holder->owner.get());
        holders.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Medians of a few repetitions: the ratios should not hinge on one noisy run.
BENCHMARK(BM_Foreach)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(BM_ForeachAgainstPlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_AnnounceWithdraw)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(BM_MakeAndFreeEntities)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    InitGameTypeNumbers();
    return bench::RunWithRatios(argc, argv, [](bench::CapturingReporter& reporter) {
        auto& t = reporter.nanoseconds;
        auto ratio = [&](const char* name, const std::string& a, const std::string& b) {
            if (reporter.Has(a) && reporter.Has(b) && t[b] > 0) bench::PrintRatio(name, t[a] / t[b]);
        };
        ratio("foreach_10k_separate", "BM_Foreach/10000", "BM_PlainLoop/10000");
        ratio("foreach_100k_separate", "BM_Foreach/100000", "BM_PlainLoop/100000");
        for (const auto& [name, label] : {std::pair{"BM_ForeachAgainstPlainLoop/10000", "foreach_10k"},
                                          std::pair{"BM_ForeachAgainstPlainLoop/100000", "foreach_100k"}})
            if (reporter.Has(name)) bench::PrintRatio(label, reporter.Counter(name, "ratio"));
        if (reporter.Has("BM_AnnounceWithdraw"))
            bench::PrintRatio("announce_withdraw_ns_per_chunk", t["BM_AnnounceWithdraw"] / 4.0);
    });
}
