#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CharacterComponent;
class GameStat;
class MergeableType;
class PoolSystem;

namespace Tamsel {
class EntityManager;
}

// The facts about the running world that every system's handlers together keep true, checked from
// the components alone (for soak runs: --check-invariants). Walks every worker, work spot, pile,
// carrier and pool once, so it is meant for about once a simulated second, not every frame.
struct WorldInvariants {
    // A pool holding more than this many entities of one template has lost track of its free ones:
    // the level's piles and workers need a few hundred at most.
    static constexpr std::size_t maxPooledPerTemplate = 2000;

    // The workers' worth in level-0 workers: one of level L (its kind's index in mergeableTypes) was
    // made by merging 2^L bought ones. None when a worker's kind is not listed: it can be neither
    // valued nor saved. Saturates at the int64 maximum.
    static std::optional<std::int64_t> WorkerValue(const std::vector<CharacterComponent*>& workers,
                                                   const std::vector<MergeableType*>& mergeableTypes);

    // The first broken invariant, worded as "<invariant>: <what was found>"; nullopt when all hold.
    // The pool is optional (a world run without one has nothing to bound).
    static std::optional<std::string> Check(GameStat& gameStat, Tamsel::EntityManager& entityManager,
                                            const PoolSystem* pool);
};
