/*
 * Pins down how the dictionary behaves as an ordered list of key and value elements with an
 * optional backing list. Add appends even when the key is there, AddHash overwrites the first
 * match or appends, and lookups and Remove act on the first match in list order. Numbers and bools
 * match by value, while lists and pointers match by identity. The last tests carry these rules
 * into the JSON of SaveData, where an absent list and an empty one look the same.
 */
#include "shell/SaveData.h"
#include "shell/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Flattens the dictionary into plain pairs in Foreach order, so that one comparison checks keys,
// values, order and duplicates together.
std::vector<std::pair<int, int>> Pairs(const SerializableDictionary<int, int>& d) {
    std::vector<std::pair<int, int>> out;
    d.Foreach([&out](const SerializableElement<int, int>& e) { out.emplace_back(e.key, e.value); });
    return out;
}

TEST(SerializableDictionaryTest, FreshDictionaryHasNoListAndCountsZero) {
    SerializableDictionary<int, int> d;
    EXPECT_FALSE(d.elements.has_value());
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.GetElementWithKey(1), nullptr);
    EXPECT_EQ(d.GetElementWithValue(1), nullptr);
    EXPECT_FALSE(d.ContainsKey(1));
    EXPECT_FALSE(d.ContainsValue(1));
    EXPECT_FALSE(d.Remove(1));
    // Clear on a dictionary without a list does not create one. Once a list exists, Clear empties
    // it but keeps it, as the next test shows.
    d.Clear();
    EXPECT_FALSE(d.elements.has_value());
    int calls = 0;
    d.Foreach([&calls](auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(SerializableDictionaryTest, FirstAddOrAddHashCreatesTheList) {
    SerializableDictionary<int, bool> added;
    EXPECT_TRUE(added.Add(1, true));
    ASSERT_TRUE(added.elements.has_value());
    EXPECT_EQ(added.Count(), 1);

    SerializableDictionary<int, bool> hashed;
    EXPECT_TRUE(hashed.AddHash(1, true));
    ASSERT_TRUE(hashed.elements.has_value());
    EXPECT_EQ(hashed.Count(), 1);

    added.Clear();
    EXPECT_TRUE(added.elements.has_value());
    EXPECT_EQ(added.Count(), 0);
}

TEST(SerializableDictionaryTest, AddTwiceWithSameKeyKeepsBothAndTheFirstWins) {
    SerializableDictionary<int, int> d;
    EXPECT_TRUE(d.Add(3, 10));
    EXPECT_TRUE(d.Add(3, 20));
    EXPECT_EQ(d.Count(), 2);
    ASSERT_NE(d.GetElementWithKey(3), nullptr);
    // Comparing addresses shows that the lookup returns a pointer to the stored element itself,
    // not to a copy.
    EXPECT_EQ(d.GetElementWithKey(3), &(*d.elements)[0]);
    EXPECT_EQ(d.GetElementWithKey(3)->value, 10);

    // Remove takes the first; the second then answers.
    EXPECT_TRUE(d.Remove(3));
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetElementWithKey(3)->value, 20);
}

TEST(SerializableDictionaryTest, AddHashReplacesInPlaceKeepingTheOrder) {
    SerializableDictionary<int, int> d;
    d.Add(1, 10);
    d.Add(2, 20);
    d.Add(3, 30);
    // Add leaves two elements with key 2. AddHash(2, 99) below then changes {2, 20} to {2, 99} in
    // its place and leaves the later {2, 21} alone.
    d.Add(2, 21);
    EXPECT_TRUE(d.AddHash(2, 99));
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<int, int>>{{1, 10}, {2, 99}, {3, 30}, {2, 21}}));
    // With no element of key 4 to overwrite, AddHash appends at the end just as Add does.
    EXPECT_TRUE(d.AddHash(4, 40));
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<int, int>>{{1, 10}, {2, 99}, {3, 30}, {2, 21}, {4, 40}}));
}

TEST(SerializableDictionaryTest, RemoveOfAnAbsentKeyChangesNothing) {
    SerializableDictionary<int, int> d;
    d.Add(1, 10);
    d.Add(2, 20);
    EXPECT_FALSE(d.Remove(5));
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
    EXPECT_TRUE(d.Remove(1));
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<int, int>>{{2, 20}}));
}

TEST(SerializableDictionaryTest, LookupsByValueFindTheFirstEqualValue) {
    SerializableDictionary<int, bool> locks;
    locks.Add(7, true);
    locks.Add(8, false);
    locks.Add(9, false);
    ASSERT_NE(locks.GetElementWithValue(false), nullptr);
    EXPECT_EQ(locks.GetElementWithValue(false)->key, 8);
    EXPECT_TRUE(locks.ContainsValue(true));
    EXPECT_TRUE(locks.ContainsKey(9));
    EXPECT_FALSE(locks.ContainsKey(10));
}

TEST(SerializableDictionaryTest, ForeachVisitsInListOrderAndMayChangeValues) {
    SerializableDictionary<int, int> d;
    d.Add(5, 1);
    d.Add(2, 2);
    d.Add(9, 3);
    // The callback gets the element by reference, so its change stays in the list: 1, 2, 3 become
    // 10, 20, 30, and the keys keep their insertion order 5, 2, 9.
    d.Foreach([](SerializableElement<int, int>& e) { e.value *= 10; });
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<int, int>>{{5, 10}, {2, 20}, {9, 30}}));
}

TEST(SerializableDictionaryTest, ListValuesAreMatchedByIdentity) {
    using Conditions = std::vector<BuildingConditionsPerMaterialType>;
    SerializableDictionary<int, Conditions> d;
    d.Add(1, Conditions{});
    d.Add(2, Conditions{});
    // This must stay a reference: a copy would have another address and would not be found by the
    // lookups below.
    const Conditions& stored = d.GetElementWithKey(2)->value;

    // An equal copy is a different object.
    Conditions equalCopy = stored;
    EXPECT_EQ(d.GetElementWithValue(equalCopy), nullptr);
    EXPECT_FALSE(d.ContainsValue(equalCopy));
    // The stored list itself is found, not the first equal (empty) one.
    ASSERT_NE(d.GetElementWithValue(stored), nullptr);
    EXPECT_EQ(d.GetElementWithValue(stored)->key, 2);
}

TEST(SerializableDictionaryTest, ReferenceToReferenceMatchesByPointer) {
    // a and b hold the same number on purpose: a lookup that compared what the pointers point to
    // would answer &a when asked for &b.
    int a = 1, b = 1, c = 2;
    SerializableDictionary<int*, int*> d;
    d.Add(&a, &c);
    d.Add(&b, &c);
    ASSERT_NE(d.GetElementWithKey(&b), nullptr);
    EXPECT_EQ(d.GetElementWithKey(&b)->key, &b); // b == a in value, but not the same object
    // Both elements hold &c, so the first added answers; once &a is removed, the same lookup gives
    // &b.
    EXPECT_EQ(d.GetElementWithValue(&c)->key, &a);
    EXPECT_TRUE(d.Remove(&a));
    EXPECT_EQ(d.GetElementWithValue(&c)->key, &b);
    EXPECT_FALSE(d.ContainsKey(nullptr));
}

TEST(SerializableDictionaryTest, NeverAddedDictionaryIsStoredAsEmptyElements) {
    SaveData record;
    ASSERT_FALSE(record.buildingLevel.elements.has_value());
    // This text is also the expected result for the cleared dictionary further down, so the record
    // must not be changed in between except by Add and Clear.
    const std::string text = record.ToJson();
    EXPECT_NE(text.find(R"("buildingLevel":{"elements":[]})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("workingSpotLockData":{"elements":[]})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("buildingConditions":{"elements":[]})"), std::string::npos) << text;

    // Emptied by Clear, stored the same way.
    record.buildingLevel.Add(1, 1);
    record.buildingLevel.Clear();
    EXPECT_EQ(record.ToJson(), text);
}

TEST(SerializableDictionaryTest, DuplicateKeysSurviveTheJsonForm) {
    SaveData record;
    record.workingSpotLockData.Add(4, true);
    record.workingSpotLockData.Add(4, false);
    std::string error;
    std::optional<SaveData> back = SaveData::FromJson(record.ToJson(), &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->workingSpotLockData.Count(), 2);
    // The order of duplicates must survive too, because the first decides: with true stored before
    // false, key 4 still reads as true.
    EXPECT_TRUE(back->workingSpotLockData.GetElementWithKey(4)->value);
    EXPECT_NE(record.ToJson().find(R"({"elements":[{"key":4,"value":true},{"key":4,"value":false}]})"),
              std::string::npos);
}

} // namespace
