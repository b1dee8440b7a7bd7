/*
 * Fixes the JSON form of the saved record, both ways. ToJson is compared byte for byte with
 * literal texts, and FromJson is fed complete, older, extended and damaged ones. Text that is not
 * a JSON object gives no record and a one-line error. Inside an object, a bad value costs only its
 * member or table entry, and each loss is reported in the repairs list. Missing members take their
 * defaults, and unknown ones are ignored. The literals near the top are shared, so a change to the
 * members of SaveData shows up in many tests at once.
 */
#include "shell/SaveData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The members are in the order ToJson writes them, without those of addedMembers. Note the two
// similar names: buildingCondition is a plain list of bools, buildingConditions a dictionary with
// an elements list.
const std::string freshText =
    R"({"level":0,"initialized":false,"money":250,"humanLevel":0,"incomeLevel":0,"buildingCondition":[],)"
    R"("buildingConditions":{"elements":[]},"existCharacterInfos":[],"workingSpotLockData":{"elements":[]},)"
    R"("buildingLevel":{"elements":[]}})";

// The example members of a record in play, in declaration order.
const std::string inPlayText =
    R"({"level":0,"initialized":true,"money":1234,"humanLevel":2,"incomeLevel":1,"buildingCondition":[],)"
    R"("buildingConditions":{"elements":[{"key":5,"value":[{"materialType":0,"materialConditions":[true,false]}]}]},)"
    R"("existCharacterInfos":[{"level":2,"targetSpotID":-1},{"level":0,"targetSpotID":3}],)"
    R"("workingSpotLockData":{"elements":[{"key":3,"value":false}]},)"
    R"("buildingLevel":{"elements":[{"key":5,"value":1}]}})";

// Members added after the first release, at their defaults. Records written before them lack
// them, read as the defaults, and are written with them.
const std::string addedMembers =
    R"("soundOn":true,"vibrationOn":true,"hintStep":0,"lastSaveTime":0,"lastIncomePerSecond":0)";

// Puts the added members in front of the closing brace, which must be the last character: {"a":1}
// becomes {"a":1,"soundOn":true and so on. The text needs at least one member already, since the
// inserted part begins with a comma.
std::string WithAddedMembers(std::string text) {
    text.insert(text.size() - 1, "," + addedMembers);
    return text;
}

// For texts that must be readable. A failure is recorded with the reader's message, but the test
// goes on with a fresh record, so later expectations may fail as a consequence.
SaveData Parse(const std::string& text) {
    std::string error;
    std::optional<SaveData> record = SaveData::FromJson(text, &error);
    EXPECT_TRUE(record.has_value()) << error;
    return record.value_or(SaveData{});
}

TEST(SaveDataTest, FreshRecordIsStoredByteForByte) {
    EXPECT_EQ(SaveData{}.ToJson(), WithAddedMembers(freshText));
}

TEST(SaveDataTest, FreshTextReadsAsFreshRecord) {
    // freshText lacks the added members, so this also reads a record from before they existed.
    // Writing it back at the end of the test adds them at their defaults.
    SaveData record = Parse(freshText);
    EXPECT_EQ(record.money, 250);
    EXPECT_FALSE(record.initialized);
    // Read from JSON: the dictionaries have their lists.
    EXPECT_TRUE(record.buildingLevel.elements.has_value());
    EXPECT_TRUE(record.workingSpotLockData.elements.has_value());
    EXPECT_TRUE(record.buildingConditions.elements.has_value());
    EXPECT_TRUE(record.soundOn && record.vibrationOn) << "older records play with sound";
    // A stamp of 0 marks a record that has never been given a time of leaving.
    EXPECT_EQ(record.lastSaveTime, 0) << "no time away to pay for";
    EXPECT_EQ(record.ToJson(), WithAddedMembers(freshText));
}

TEST(SaveDataTest, RecordInPlayIsWrittenAsTheExample) {
    SaveData record;
    record.initialized = true;
    record.money = 1234;
    record.humanLevel = 2;
    record.incomeLevel = 1;
    BuildingConditionsPerMaterialType wood;
    // wood is written as 0 in the example text: material types are stored as their number, so
    // renumbering the enumerators would change the meaning of stored records.
    wood.materialType = MaterialType::wood;
    wood.materialConditions = {true, false};
    record.buildingConditions.Add(5, {wood});
    // The arguments are level and targetSpotID, in that order; -1 is also the value targetSpotID
    // takes when the text leaves it out.
    record.existCharacterInfos.emplace_back(2, -1);
    record.existCharacterInfos.emplace_back(0, 3);
    record.workingSpotLockData.Add(3, false);
    record.buildingLevel.Add(5, 1);
    EXPECT_EQ(record.ToJson(), WithAddedMembers(inPlayText));
}

TEST(SaveDataTest, RecordInPlayRoundTripsByteForByte) {
    // The added members are in the input here, so the text must come back unchanged. The checks
    // after it make sure that the values landed in the right members and were not merely written
    // back alike.
    SaveData record = Parse(WithAddedMembers(inPlayText));
    EXPECT_EQ(record.ToJson(), WithAddedMembers(inPlayText));

    ASSERT_EQ(record.existCharacterInfos.size(), 2u);
    EXPECT_EQ(record.existCharacterInfos[0].level, 2);
    EXPECT_EQ(record.existCharacterInfos[0].targetSpotID, -1);
    EXPECT_EQ(record.existCharacterInfos[1].level, 0);
    EXPECT_EQ(record.existCharacterInfos[1].targetSpotID, 3);

    const auto* lock = record.workingSpotLockData.GetElementWithKey(3);
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->value);

    const auto* level = record.buildingLevel.GetElementWithKey(5);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->value, 1);

    const auto* conditions = record.buildingConditions.GetElementWithKey(5);
    ASSERT_NE(conditions, nullptr);
    ASSERT_EQ(conditions->value.size(), 1u);
    EXPECT_EQ(conditions->value[0].materialType, MaterialType::wood);
    EXPECT_EQ(conditions->value[0].materialConditions, (std::vector<bool>{true, false}));
}

TEST(SaveDataTest, MoneyBeyondThirtyTwoBitsIsExact) {
    // A detour through double would spoil the larger value: a double holds integers exactly only
    // up to 2^53, and 9223372036854775807 would be rounded to 9223372036854775808. The smaller
    // value, 2^40, catches a cut to 32 bits.
    for (std::int64_t money : {std::int64_t{1} << 40, std::numeric_limits<std::int64_t>::max()}) {
        SaveData record;
        record.money = money;
        SaveData back = Parse(record.ToJson());
        EXPECT_EQ(back.money, money);
        EXPECT_EQ(back.ToJson(), record.ToJson());
    }
    SaveData big;
    big.money = std::int64_t{1} << 40;
    EXPECT_NE(big.ToJson().find(R"("money":1099511627776,)"), std::string::npos);
    big.money = std::numeric_limits<std::int64_t>::max();
    EXPECT_NE(big.ToJson().find(R"("money":9223372036854775807,)"), std::string::npos);
    // Reading is checked on literal text as well, so that a matching error in writer and reader
    // cannot cancel out.
    EXPECT_EQ(Parse(R"({"money":9223372036854775807})").money, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Parse(R"({"money":1099511627776})").money, std::int64_t{1} << 40);
}

TEST(SaveDataTest, MissingMembersKeepFreshValues) {
    SaveData withoutLevels = Parse(R"({"money":7,"buildingLevel":{"elements":[{"key":1,"value":2}]}})");
    EXPECT_EQ(withoutLevels.money, 7);
    EXPECT_EQ(withoutLevels.level, 0);
    EXPECT_EQ(withoutLevels.buildingLevel.Count(), 1);

    SaveData withoutBuildingLevel = Parse(R"({"level":1,"initialized":true,"money":99})");
    // A dictionary missing from the text counts 0 and finds nothing, so callers need no special
    // case for older records.
    EXPECT_EQ(withoutBuildingLevel.buildingLevel.Count(), 0);
    EXPECT_EQ(withoutBuildingLevel.buildingLevel.GetElementWithKey(5), nullptr);
    EXPECT_EQ(withoutBuildingLevel.money, 99);

    // An older text without money starts with 250.
    SaveData withoutMoney = Parse(R"({"initialized":true,"incomeLevel":3})");
    EXPECT_EQ(withoutMoney.money, 250);
    EXPECT_EQ(withoutMoney.incomeLevel, 3);

    // The empty object is a valid record made up of defaults only, unlike the empty text, which is
    // refused further down.
    EXPECT_EQ(Parse("{}").ToJson(), WithAddedMembers(freshText));
}

TEST(SaveDataTest, MissingMembersOfNestedRecordsKeepConstructorDefaults) {
    SaveData record = Parse(R"({"existCharacterInfos":[{"level":4},{}],)"
                            R"("buildingConditions":{"elements":[{"key":2,"value":[{}]},{}]},)"
                            R"("workingSpotLockData":{}})");
    ASSERT_EQ(record.existCharacterInfos.size(), 2u);
    EXPECT_EQ(record.existCharacterInfos[0].level, 4);
    EXPECT_EQ(record.existCharacterInfos[0].targetSpotID, -1);
    // A worker read from {} has level -1, not the 0 that the record's own level starts with. A
    // worker stored without a level therefore differs from one stored at level 0.
    EXPECT_EQ(record.existCharacterInfos[1].level, -1);
    EXPECT_EQ(record.existCharacterInfos[1].targetSpotID, -1);

    ASSERT_EQ(record.buildingConditions.Count(), 2);
    const auto& first = (*record.buildingConditions.elements)[0];
    EXPECT_EQ(first.key, 2);
    ASSERT_EQ(first.value.size(), 1u);
    EXPECT_EQ(first.value[0].materialType, MaterialType::wood);
    EXPECT_TRUE(first.value[0].materialConditions.empty());
    const auto& second = (*record.buildingConditions.elements)[1];
    // An element without key and value is kept, as key 0 with an empty list, and counts as an
    // entry.
    EXPECT_EQ(second.key, 0);
    EXPECT_TRUE(second.value.empty());

    // An object without "elements" still gives a list.
    EXPECT_TRUE(record.workingSpotLockData.elements.has_value());
    EXPECT_EQ(record.workingSpotLockData.Count(), 0);
}

TEST(SaveDataTest, UnknownMembersAreIgnoredAnywhere) {
    // Unknown members are placed at each depth: in the record itself, in a worker, in a dictionary
    // and its element, and in a condition. None of them may disturb the known members beside them.
    SaveData record =
        Parse(R"({"future":{"deep":[1,2,3]},"money":300,"level":1,)"
              R"("existCharacterInfos":[{"level":1,"targetSpotID":2,"name":"x"}],)"
              R"("buildingLevel":{"elements":[{"key":1,"value":2,"note":null}],"capacity":8},)"
              R"("buildingConditions":{"elements":[{"key":1,"value":[{"materialType":2,"extra":true}]}]}})");
    EXPECT_EQ(record.money, 300);
    EXPECT_EQ(record.level, 1);
    ASSERT_EQ(record.existCharacterInfos.size(), 1u);
    EXPECT_EQ(record.existCharacterInfos[0].targetSpotID, 2);
    ASSERT_NE(record.buildingLevel.GetElementWithKey(1), nullptr);
    EXPECT_EQ(record.buildingLevel.GetElementWithKey(1)->value, 2);
    ASSERT_NE(record.buildingConditions.GetElementWithKey(1), nullptr);
    // The stored number 2 reads as mining.
    EXPECT_EQ(record.buildingConditions.GetElementWithKey(1)->value.at(0).materialType, MaterialType::mining);
}

// The reader checks the kind of a value and whether it fits its integer type, not whether the game
// has a use for it. A level of 99, a material type of 7 or a key of -3 passes through and is
// written back the same.
TEST(SaveDataTest, NumbersTheGameCannotUseAreKeptAsTheyAre) {
    const std::string text =
        R"({"level":99,"initialized":false,"money":5,"humanLevel":2147483647,"incomeLevel":2147483647,)"
        R"("buildingCondition":[true],"buildingConditions":{"elements":[{"key":-3,"value":[{"materialType":7,)"
        R"("materialConditions":[]}]}]},"existCharacterInfos":[{"level":-2147483648,"targetSpotID":-7}],)"
        R"("workingSpotLockData":{"elements":[{"key":1,"value":true},{"key":1,"value":false}]},)"
        R"("buildingLevel":{"elements":[{"key":5,"value":1000}]}})";
    SaveData record = Parse(text);
    EXPECT_EQ(record.humanLevel, std::numeric_limits<int>::max());
    EXPECT_EQ(static_cast<int>(record.buildingConditions.GetElementWithKey(-3)->value.at(0).materialType), 7);
    // The repair of values below 0 covers money, humanLevel and incomeLevel. A worker's level is
    // left as it is, even at the smallest int.
    EXPECT_EQ(record.existCharacterInfos.at(0).level, std::numeric_limits<int>::min());
    EXPECT_EQ(record.workingSpotLockData.Count(), 2);
    EXPECT_EQ(record.ToJson(), WithAddedMembers(text));
}

// Text that is not a record at all: nothing of it can be played.
struct Unreadable {
    // Shown through SCOPED_TRACE, to tell which row failed.
    const char* what;
    std::string text;
    std::string message; // the whole message, or for "not valid JSON" its start
};

TEST(SaveDataTest, TextThatIsNotAnObjectIsUnreadableAndSaysWhy) {
    // 1e400 has the form of a JSON number but is too large for a double, so the parser refuses the
    // whole text. An integer such as 18446744073709551616 still fits a double, with which the text
    // parses and only the member is lost, as the table of repairs below shows.
    const Unreadable cases[] = {
        {"not JSON", "GameSave", "GameSave: /: invalid JSON: "},
        {"empty", "", "GameSave: /: invalid JSON: "},
        {"truncated", R"({"level":0,"money":25)", "GameSave: /: invalid JSON: "},
        {"trailing text", R"({"level":0} x)", "GameSave: /: invalid JSON: "},
        {"number overflow", R"({"money":1e400})", "GameSave: /: invalid JSON: "},
        {"top level an array", "[]", "GameSave: /: expected an object, found array"},
        {"top level a number", "250", "GameSave: /: expected an object, found number"},
        {"top level null", "null", "GameSave: /: expected an object, found null"},
    };
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(c.text, &error).has_value());
        // The ending of the expected message picks the check. One that ends in ": " is only a
        // start, since the detail after it comes from the JSON library; the others are compared
        // whole.
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(error.starts_with(c.message)) << error;
            EXPECT_GT(error.size(), c.message.size()) << "no detail in: " << error;
            // The library's exception texts begin with a tag such as
            // [json.exception.parse_error.101], which must not reach the message.
            EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.message);
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    // The error pointer may be left out; the result is then just empty.
    EXPECT_FALSE(SaveData::FromJson("nope").has_value()); // also without asking why
}

// A value the reader refuses, or a count below 0, costs that member or that one table entry: the
// record reads as `readAs`, the same text without it, and one repair names it.
struct Repaired {
    const char* what;
    std::string text;
    // Must itself be readable without repairs, which the loop checks. It stands in for the
    // expected record, so a row needs to list only the members it is about.
    std::string readAs;
    // The path in front names what was given up, and the part in brackets says why. When the fault
    // lies deeper, the brackets start with the path from there: "/existCharacterInfos/1 (/level:
    // ...)" drops worker 1 because of its level.
    std::string repair;
};

TEST(SaveDataTest, ABadValueCostsOnlyItsMemberOrItsTableEntry) {
    // The rows fix how much a fault costs. Workers and dictionary elements go one at a time,
    // however deep the fault: one bad bool in materialConditions drops the whole element with its
    // key. A plain list such as buildingCondition goes as a whole, and so does a dictionary whose
    // elements is not an array. For integers, 9223372036854775808 (2^63) is still parsed as an
    // unsigned integer and gets the range message, while 2^64 becomes a floating-point number and
    // is refused like 250.0.
    const Repaired cases[] = {
        {"money a string", R"({"level":3,"money":"x"})", R"({"level":3})",
         "/money (expected an integer, found string)"},
        {"money a fraction", R"({"level":3,"money":250.0})", R"({"level":3})",
         "/money (expected an integer, found number)"},
        {"money beyond int64", R"({"level":3,"money":9223372036854775808})", R"({"level":3})",
         "/money (expected an integer no larger than 9223372036854775807)"},
        {"money beyond uint64", R"({"level":3,"money":18446744073709551616})", R"({"level":3})",
         "/money (expected an integer, found number)"},
        {"initialized a number", R"({"initialized":1,"money":7})", R"({"money":7})",
         "/initialized (expected true or false, found number)"},
        {"level beyond int", R"({"level":2147483648,"money":7})", R"({"money":7})",
         "/level (expected an integer no larger than 2147483647)"},
        {"humanLevel below int", R"({"humanLevel":-2147483649,"money":7})", R"({"money":7})",
         "/humanLevel (expected an integer in [-2147483648, 2147483647])"},
        {"incomeLevel null", R"({"incomeLevel":null,"money":7})", R"({"money":7})",
         "/incomeLevel (expected an integer, found null)"},
        {"buildingCondition not bools", R"({"buildingCondition":[true,"true"],"money":7})", R"({"money":7})",
         "/buildingCondition (/1: expected true or false, found string)"},
        {"a worker's level a fraction", R"({"existCharacterInfos":[{"level":0},{"level":1.5},{"level":2}]})",
         R"({"existCharacterInfos":[{"level":0},{"level":2}]})",
         "/existCharacterInfos/1 (/level: expected an integer, found number)"},
        {"a worker not an object", R"({"existCharacterInfos":[3,{"level":1}]})",
         R"({"existCharacterInfos":[{"level":1}]})",
         "/existCharacterInfos/0 (expected an object, found number)"},
        {"workers not an array", R"({"existCharacterInfos":{},"money":7})", R"({"money":7})",
         "/existCharacterInfos (expected an array, found object)"},
        {"a lock value 1 for false",
         R"({"workingSpotLockData":{"elements":[{"key":3,"value":false},{"key":4,"value":1},{"key":5,"value":false}]}})",
         R"({"workingSpotLockData":{"elements":[{"key":3,"value":false},{"key":5,"value":false}]}})",
         "/workingSpotLockData/elements/1 (/value: expected true or false, found number)"},
        {"a level's key a string",
         R"({"buildingLevel":{"elements":[{"key":"5","value":1},{"key":6,"value":2}]}})",
         R"({"buildingLevel":{"elements":[{"key":6,"value":2}]}})",
         "/buildingLevel/elements/0 (/key: expected an integer, found string)"},
        {"a dictionary not an object", R"({"buildingLevel":[],"money":7})", R"({"money":7})",
         "/buildingLevel (expected an object, found array)"},
        {"elements not an array", R"({"buildingLevel":{"elements":{}},"money":7})", R"({"money":7})",
         "/buildingLevel (/elements: expected an array, found object)"},
        {"elements null", R"({"workingSpotLockData":{"elements":null},"money":7})", R"({"money":7})",
         "/workingSpotLockData (/elements: expected an array, found null)"},
        {"a material type a string",
         R"({"buildingConditions":{"elements":[{"key":5,"value":[{"materialType":"wood"}]},{"key":6,"value":[]}]}})",
         R"({"buildingConditions":{"elements":[{"key":6,"value":[]}]}})",
         "/buildingConditions/elements/0 (/value/0/materialType: expected an integer, found string)"},
        {"a material type beyond int",
         R"({"buildingConditions":{"elements":[{"key":5,"value":[{"materialType":4294967296}]}]}})",
         R"({"buildingConditions":{"elements":[]}})",
         "/buildingConditions/elements/0 (/value/0/materialType: expected an integer no larger than "
         "2147483647)"},
        {"conditions not bools",
         R"({"buildingConditions":{"elements":[{"key":5,"value":[{"materialConditions":[true,1]}]}]}})",
         R"({"buildingConditions":{"elements":[]}})",
         "/buildingConditions/elements/0 (/value/0/materialConditions/1: expected true or false, found "
         "number)"},
        {"a condition list not an array", R"({"buildingConditions":{"elements":[{"key":5,"value":{}}]}})",
         R"({"buildingConditions":{"elements":[]}})",
         "/buildingConditions/elements/0 (/value: expected an array, found object)"},
        // Below 0 these would harm play: every payment would take money, the first price would last.
        {"money below 0", R"({"money":-5,"level":3})", R"({"money":0,"level":3})",
         "/money (below 0: read as 0)"},
        {"money at the int64 minimum", R"({"money":-9223372036854775808})", R"({"money":0})",
         "/money (below 0: read as 0)"},
        {"incomeLevel below 0", R"({"incomeLevel":-2147483648,"money":7})", R"({"money":7})",
         "/incomeLevel (below 0: read as 0)"},
        {"humanLevel below 0", R"({"humanLevel":-1,"money":7})", R"({"money":7})",
         "/humanLevel (below 0: read as 0)"},
    };
    // Money below 0 reads as 0, not as the fresh 250, so its readAs spells out "money":0. For
    // incomeLevel and humanLevel, 0 is also the default, so there the member is simply left out.
    for (const Repaired& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::vector<std::string> repairs;
        const std::optional<SaveData> record = SaveData::FromJson(c.text, &error, &repairs);
        // A repaired record is still a record. This has to be an ASSERT, because the optional is
        // dereferenced below.
        ASSERT_TRUE(record.has_value()) << error;
        // Comparing the whole list also shows that one fault gives one repair and that nothing
        // else was reported.
        EXPECT_EQ(repairs, std::vector<std::string>{c.repair});
        std::vector<std::string> none;
        // The records are compared by their JSON, which covers all written members at once. The
        // null error pointer is allowed here as well.
        EXPECT_EQ(record->ToJson(), SaveData::FromJson(c.readAs, nullptr, &none)->ToJson());
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(none.empty()) << none.front();
    }
}

TEST(SaveDataTest, EachBadValueIsNamedAndTheRestIsRead) {
    // Faults of several kinds in one text: each must be reported on its own, and none may stop the
    // reading of what follows it.
    std::vector<std::string> repairs;
    const std::optional<SaveData> record = SaveData::FromJson(
        R"({"money":"x","incomeLevel":-1,"humanLevel":4,"existCharacterInfos":[{"level":"0"},{"level":1},{"level":[]}],)"
        R"("workingSpotLockData":{"elements":[{"key":3,"value":0}]}})",
        nullptr, &repairs);
    ASSERT_TRUE(record.has_value());
    // A refused value leaves the member at its fresh 250; only a readable number below 0 turns
    // into 0.
    EXPECT_EQ(record->money, 250);
    EXPECT_EQ(record->humanLevel, 4);
    // Workers 0 and 2 are dropped, and the one between them moves to index 0. The repairs still
    // name them by their place in the text, so the last is reported as /existCharacterInfos/2.
    ASSERT_EQ(record->existCharacterInfos.size(), 1u);
    EXPECT_EQ(record->existCharacterInfos[0].level, 1);
    // The number 0 is not taken for false: the element is dropped, and key 3 is then absent rather
    // than unlocked or locked.
    EXPECT_EQ(record->workingSpotLockData.Count(), 0);
    // In member order, the counts below 0 last.
    EXPECT_EQ(repairs, (std::vector<std::string>{
                           "/money (expected an integer, found string)",
                           "/existCharacterInfos/0 (/level: expected an integer, found string)",
                           "/existCharacterInfos/2 (/level: expected an integer, found array)",
                           "/workingSpotLockData/elements/0 (/value: expected true or false, found number)",
                           "/incomeLevel (below 0: read as 0)",
                       }));
}

} // namespace
