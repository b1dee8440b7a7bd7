#pragma once

#include "production/MaterialType.h"
#include "shell/SerializableDictionary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A worker as saved: its kind's index in ResourcesData.mergeableTypes and the ID of the work spot
// it works at (-1: on the merge area).
struct ExistCharacterInfo {
    int level = -1;
    int targetSpotID = -1;

    ExistCharacterInfo() = default;
    ExistCharacterInfo(int level, int targetSpotID) : level(level), targetSpotID(targetSpotID) {}

    template <class V>
    void Fields(V& v) {
        v("level", level);
        v("targetSpotID", targetSpotID);
    }
};

// Which parts of one material of a building are built, in the building template's part order.
// A stored materialType outside the enum's names is kept as its number; users guard it.
struct BuildingConditionsPerMaterialType {
    MaterialType materialType = MaterialType::wood;
    std::vector<bool> materialConditions;

    template <class V>
    void Fields(V& v) {
        v("materialType", materialType);
        v("materialConditions", materialConditions);
    }
};

// All of the player's progress, stored as one compact JSON text under "GameSave".
// Fields() gives the JSON member order; do not reorder.
struct SaveData {
    int level = 0;
    bool initialized = false;
    std::int64_t money = 250;
    int humanLevel = 0;
    int incomeLevel = 0;
    std::vector<bool> buildingCondition; // never filled, always stored as []
    // Values are matched by identity (see SerializableEquality): GetElementWithValue only finds
    // the list stored in the element itself.
    SerializableDictionary<int, std::vector<BuildingConditionsPerMaterialType>> buildingConditions;
    std::vector<ExistCharacterInfo> existCharacterInfos;
    SerializableDictionary<int, bool> workingSpotLockData;
    SerializableDictionary<int, int> buildingLevel;
    // Added after the first release; older records lack them and read the defaults.
    bool soundOn = true;
    bool vibrationOn = true;
    int hintStep = 0;                     // the first-minute hint's next step; past the last: done
    std::int64_t lastSaveTime = 0;        // wall clock of the last save, Unix seconds; 0: unknown
    std::int64_t lastIncomePerSecond = 0; // the "$ / s" shown at that save, whole money

    template <class V>
    void Fields(V& v) {
        v("level", level);
        v("initialized", initialized);
        v("money", money);
        v("humanLevel", humanLevel);
        v("incomeLevel", incomeLevel);
        v("buildingCondition", buildingCondition);
        v("buildingConditions", buildingConditions);
        v("existCharacterInfos", existCharacterInfos);
        v("workingSpotLockData", workingSpotLockData);
        v("buildingLevel", buildingLevel);
        v("soundOn", soundOn);
        v("vibrationOn", vibrationOn);
        v("hintStep", hintStep);
        v("lastSaveTime", lastSaveTime);
        v("lastIncomePerSecond", lastIncomePerSecond);
    }

    // Compact JSON, members in declaration order, no spaces.
    std::string ToJson() const;

    // Members matched by name; missing members keep the fresh values (also inside nested records),
    // unknown members are ignored. A value of the wrong JSON type or out of its field's range costs
    // only itself: its top-level member keeps the fresh value, or, inside existCharacterInfos or a
    // dictionary's elements, its one entry is left out. Counts that would harm play below 0
    // (money, humanLevel, incomeLevel) are read as 0. Each such repair adds one item to `repairs`,
    // naming the JSON path and what was expected, e.g.
    //     /workingSpotLockData/elements/0 (/value: expected true or false, found number)
    // Only text that is not JSON, or not an object, gives nullopt and, when error is given, one
    // line such as "GameSave: /: expected an object, found array", worded as the content reader
    // words it (it is the same reader, lenient). Other values the game cannot use (a level beyond
    // the templates) are kept; they are guarded where used.
    static std::optional<SaveData> FromJson(const std::string& text, std::string* error = nullptr,
                                            std::vector<std::string>* repairs = nullptr);
};
