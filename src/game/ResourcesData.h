/*
 * Holds shared tuning and template references as one data asset, which GameStat points to through
 * resourceData. Fields hands every member to a visitor under its own name, so a new member needs a
 * line there too.
 */
#pragma once

#include "core/EntityComponent.h"
#include "platform/assets/DataAsset.h"
#include "platform/math/AnimationCurve.h"

#include <vector>

class MergeableType;

// The data asset "ResourcesData": easing curves, templates and hold-to-repeat timing.
class ResourcesData : public platform::DataAsset {
public:
    platform::AnimationCurve easeIn;
    platform::AnimationCurve easeOut;
    platform::AnimationCurve easeInOut;
    // Paired with mergeableTypes by index: inserting, removing or reordering entries in one list
    // needs the same change in the other.
    std::vector<Tamsel::EntityComponent*> characterPrefabs; // element i is the worker of mergeableTypes[i]
    // GameStat::CheckIsMergeAble walks this list, so workers of a kind left out of it never count
    // as a pair there.
    std::vector<MergeableType*> mergeableTypes;             // worker kinds in level order
    // With the defaults, the range from 0.5 down to 0.05 spans nine decreases of 0.05.
    float holdMinPeriod = 0.05f;
    float holdMaxPeriod = 0.5f;
    float periodDecreaseAmount = 0.05f;
    // Cyclic use means that with three prefabs, levels three apart share one.
    std::vector<Tamsel::EntityComponent*> buildingPrefabs; // by building level, used cyclically
    Tamsel::EntityComponent* woodMaterialPrefab = nullptr;
    Tamsel::EntityComponent* rockMaterialPrefab = nullptr;
    Tamsel::EntityComponent* miningMaterialPrefab = nullptr;
    Tamsel::EntityComponent* clayMaterialPrefab = nullptr;
    Tamsel::EntityComponent* crystalMaterialPrefab = nullptr;

    template <class V>
    void Fields(V& v) {
        v("easeIn", easeIn);
        v("easeOut", easeOut);
        v("easeInOut", easeInOut);
        v("characterPrefabs", characterPrefabs);
        v("mergeableTypes", mergeableTypes);
        v("holdMinPeriod", holdMinPeriod);
        v("holdMaxPeriod", holdMaxPeriod);
        v("periodDecreaseAmount", periodDecreaseAmount);
        v("buildingPrefabs", buildingPrefabs);
        v("woodMaterialPrefab", woodMaterialPrefab);
        v("rockMaterialPrefab", rockMaterialPrefab);
        v("miningMaterialPrefab", miningMaterialPrefab);
        v("clayMaterialPrefab", clayMaterialPrefab);
        v("crystalMaterialPrefab", crystalMaterialPrefab);
    }
};
