/*
 * Checks a running world for broken bookkeeping and words the first fault found as a sentence.
 * Check runs the private checks in turn: workers against their slots, workers' worth against
 * purchases, materials against the lists holding them, and pool sizes if a pool is given. Each
 * check returns nullopt when its rule holds, so the first text returned ends the run. The worth
 * check relies on the worker check before it, which has shown the game's worker list to match the
 * live group members. The checks work on local copies and maps and change nothing in the world.
 */
#include "shell/WorldInvariants.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "characters/MergeableType.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "core/EntityManager.h"
#include "game/GameStat.h"
#include "platform/scene/SceneObject.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "production/StockSpotGroup.h"
#include "services/PoolSystem.h"
#include "shell/Singleton.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Falls back to "?" when any link from component to scene object is null, so a report can still be
// worded for a half-built or detached component.
std::string NameOf(const Tamsel::IComponent* component) {
    if (!component || !component->owner || !component->owner->gameObject) return "?";
    return "'" + component->owner->gameObject->name + "'";
}

// Needs a non-null spot, since the ID is read without a test; callers pass spots they have already
// tested or read from.
std::string SpotName(const WorkSpotComponent* spot) {
    return NameOf(spot) + " (ID " + std::to_string(spot->ID) + ")";
}

std::optional<std::string> CheckWorkers(GameStat& gameStat, Tamsel::EntityManager& entityManager) {
    std::vector<CharacterComponent*> members;
    entityManager.Foreach<CharacterGroup>([&](CharacterGroup& g) { members.push_back(g.data1); });
    const std::unordered_set<const CharacterComponent*> live(members.begin(), members.end());

    // Sorted as a copy, because the order of the game's own list must not change; sorting both
    // sides makes the comparison ignore order.
    std::vector<CharacterComponent*> listed = gameStat.characterComponents;
    std::sort(listed.begin(), listed.end());
    std::sort(members.begin(), members.end());
    if (listed != members)
        return "characterComponents equals the CharacterGroup members: " +
               std::to_string(gameStat.characterComponents.size()) + " listed, " +
               std::to_string(members.size()) + " members, not the same workers";
    // Reached only when both lists agree, so it catches a worker that is doubled in both. One
    // listed twice but a member once, such as A, A, B against A, B, has already failed the
    // comparison above.
    if (std::adjacent_find(listed.begin(), listed.end()) != listed.end())
        return "characterComponents equals the CharacterGroup members: a worker is listed twice";

    // Slots naming each worker, and every slot's worker live.
    std::unordered_map<const CharacterComponent*, std::vector<const WorkSpotComponent*>> seatedAt;
    // Holds the first fault only: the walk goes on over the remaining spots, but later faults do
    // not replace it.
    std::optional<std::string> broken;
    entityManager.Foreach<WorkSpotGroup>([&](WorkSpotGroup& g) {
        const WorkSpotComponent* spot = g.data1;
        for (const CharacterWorkingSpot& slot : spot->characterWorkingSpots) {
            if (!slot.character) continue;
            if (!live.contains(slot.character) && !broken)
                broken = "no slot names a worker that is not live: a slot of " + SpotName(spot) + " names " +
                         NameOf(slot.character);
            // One entry per slot, not per spot, so a worker named by two slots of the same spot
            // counts as 2 and fails the test below.
            seatedAt[slot.character].push_back(spot);
        }
    });
    if (broken) return broken;

    for (const CharacterComponent* ch : gameStat.characterComponents) {
        // Workers in other states are not held to the slot rule here.
        if (ch->currentState != CharacterState::Work) continue;
        const auto found = seatedAt.find(ch);
        const std::size_t slots = found == seatedAt.end() ? 0 : found->second.size();
        // The count is tested first: with no slot, found is the end iterator and must not be read.
        const bool atOwnSpot =
            slots == 1 && ch->currentWorkSpot && found->second.front() == ch->currentWorkSpot;
        if (!atOwnSpot)
            return "every Work worker is the character of exactly one slot of its currentWorkSpot: " +
                   NameOf(ch) + " at " +
                   (ch->currentWorkSpot ? SpotName(ch->currentWorkSpot) : std::string("no spot")) +
                   " is named by " + std::to_string(slots) + " slot(s)" +
                   (slots == 1 ? " of " + SpotName(found->second.front()) : std::string());
    }
    return std::nullopt;
}

// Workers are conserved. Every worker comes from an add-worker purchase, which drops one level-0
// worker and counts it in humanLevel in the same call, or from a merge, which turns two of level L
// into one of level L + 1 and keeps the value. The only others are those the world started with: a
// fresh game has none, and the restore measures what the saved ones are worth beyond the record's
// humanLevel (0 for a record the game wrote, unless a saved worker could not come back). So:
//     WorkerValue(live workers) == humanLevel + gameStat.restoredWorkerSurplus
std::optional<std::string> CheckWorkersConserved(GameStat& gameStat) {
    const Singleton* single = Singleton::instance.get();
    if (!single || !single->resourceData) return std::nullopt; // no kinds to value the workers by
    const int humanLevel = single->saveData.humanLevel;
    // A count stopped at its edge no longer follows the purchases.
    if (humanLevel == std::numeric_limits<int>::max()) return std::nullopt;
    // Worked case: one level-2 worker and one level-0 worker are worth 4 + 1 = 5, which matches a
    // humanLevel of 5 with no surplus.
    const std::optional<std::int64_t> value =
        WorldInvariants::WorkerValue(gameStat.characterComponents, single->resourceData->mergeableTypes);
    const std::string invariant = "the live workers are worth the workers bought (humanLevel) in level-0 "
                                  "workers, plus those the restore brought beyond it: ";
    if (!value) return invariant + "a worker's kind is not in mergeableTypes";
    // Widened to 64 bits before adding. The surplus may be negative: saved workers worth 6 under a
    // humanLevel of 8 give -2, so 6 is expected, and 7 after one more purchase.
    const std::int64_t expected = std::int64_t{humanLevel} + gameStat.restoredWorkerSurplus;
    if (*value == expected) return std::nullopt;
    return invariant + "worth " + std::to_string(*value) + ", expected " + std::to_string(expected) +
           " (humanLevel " + std::to_string(humanLevel) + ", restored beyond it " +
           std::to_string(gameStat.restoredWorkerSurplus) + ")";
}

// One map serves both walks, so a material that sits in a pile and also in a carrier's load is
// caught, as is one that appears twice in the same list.
std::optional<std::string> CheckMaterials(Tamsel::EntityManager& entityManager) {
    // Where each material was first seen, to name both places of one seen twice.
    std::unordered_map<const MaterialComponent*, std::string> seenIn;
    std::optional<std::string> broken;
    auto visit = [&](const std::vector<MaterialComponent*>& list, const std::string& where) {
        for (const MaterialComponent* m : list) {
            if (broken) return;
            if (!m) {
                broken = "every material is in at most one list: a null material in " + where;
                return;
            }
            // emplace leaves an existing entry alone, so on a repeat it->second is still the place
            // seen first.
            const auto [it, fresh] = seenIn.emplace(m, where);
            if (!fresh)
                broken =
                    "every material is in at most one list of one pile or one carrier's load: " + NameOf(m) +
                    " is in " + it->second + " and in " + where;
        }
    };
    entityManager.Foreach<StockSpotGroup>([&](StockSpotGroup& g) {
        for (const StockSpotPerMaterialType& pile : g.data1->stockSpots) {
            const std::string name = "the pile of " + NameOf(g.data1);
            visit(pile.materials, name);
            visit(pile.effectMaterials, name + " (flying)");
        }
    });
    entityManager.Foreach<MaterialCarryingSpotGroup>([&](MaterialCarryingSpotGroup& g) {
        if (!g.data2) return;
        for (std::size_t i = 0; i < g.data2->carryingDatas.size(); ++i)
            visit(g.data2->carryingDatas[i].getMaterials,
                  "carrier slot " + std::to_string(i) + " of " + NameOf(g.data1));
        // Goes through the same map as the carrier slots, so a material must leave its slot's list
        // when it enters this one.
        visit(g.data2->giveMaterials, "the hand-over list of " + NameOf(g.data1));
    });
    return broken;
}

// Sizes are judged per template, not in total: 2000 copies of one pass and 2001 fail. The report
// uses the first copy's object name, or the template id when that copy has none.
std::optional<std::string> CheckPool(const PoolSystem& pool) {
    for (const auto& [id, entities] : pool.pool)
        if (entities.size() > WorldInvariants::maxPooledPerTemplate)
            return "pool sizes stay bounded: " + std::to_string(entities.size()) + " copies of " +
                   (entities.empty() || !entities.front() || !entities.front()->gameObject
                        ? "template " + std::to_string(id)
                        : "'" + entities.front()->gameObject->name + "'") +
                   ", more than " + std::to_string(WorldInvariants::maxPooledPerTemplate);
    return std::nullopt;
}

} // namespace

// Null entries add nothing, while a single unlisted kind voids the whole sum.
std::optional<std::int64_t> WorldInvariants::WorkerValue(const std::vector<CharacterComponent*>& workers,
                                                         const std::vector<MergeableType*>& mergeableTypes) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (const CharacterComponent* ch : workers) {
        if (!ch) continue;
        const auto kind = std::find(mergeableTypes.begin(), mergeableTypes.end(), ch->characterType);
        if (kind == mergeableTypes.end()) return std::nullopt;
        const auto level = kind - mergeableTypes.begin();
        // Level 3 gives 1 << 3 = 8. From level 62 up the maximum stands in, so the shift never
        // reaches the sign bit.
        const std::int64_t worth = level < 62 ? std::int64_t{1} << level : most;
        // Compares against the room left before adding, since signed overflow would be undefined;
        // once at the maximum, the sum stays there.
        value = worth > most - value ? most : value + worth;
    }
    return value;
}

std::optional<std::string> WorldInvariants::Check(GameStat& gameStat, Tamsel::EntityManager& entityManager,
                                                  const PoolSystem* pool) {
    if (auto broken = CheckWorkers(gameStat, entityManager)) return broken;
    if (auto broken = CheckWorkersConserved(gameStat)) return broken;
    if (auto broken = CheckMaterials(entityManager)) return broken;
    if (pool)
        if (auto broken = CheckPool(*pool)) return broken;
    return std::nullopt;
}
