/*
 * Checks the numbering of component and group types and the entity slots and bit masks built on
 * it. The game's type lists give each component an id and a bit and each group a slot, and an
 * entity uses these to file its components. The tests go from the numbering to single adds and
 * removes, then to building entities from holders, and end with long random runs compared against
 * a plain array. The numbering is static state shared by all tests, so it has to exist before an
 * entity is made and must be restored when a test alters it.
 */
#include "core/ECSDefinition.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>
#include <random>
#include <typeindex>
#include <vector>

using namespace Tamsel;

namespace {

// Left out of the game's lists on purpose, so it never gets a number. The group below is built on
// a listed component, so its lookups fail because of the group itself.
struct StrayComponent : IComponent {};
struct StrayGroup : ComponentGroupOf<StrayGroup, WorkSpotComponent> {};

class EntityTest : public ::testing::Test {
protected:
    platform::Scene scene{"test", true};

    void SetUp() override { InitGameTypeNumbers(); }

    // The holder starts without components and has no entity until ToEntity is called.
    EntityComponent* MakeHolder() { return scene.CreateObject("holder")->AddBehaviour<EntityComponent>(); }
};

} // namespace

// The numbering and the name registry walk the game's one type list: ids, bits and slots follow
// its order, and every component loads under its row's name.
TEST_F(EntityTest, GameTypeListNumbersTypesDenselyInOrder) {
    RegisterGameTypes();
    constexpr int componentCount = std::tuple_size_v<std::remove_cv_t<decltype(gameComponentTypes)>>;
    constexpr int groupCount = std::tuple_size_v<std::remove_cv_t<decltype(gameGroupTypes)>>;
    ASSERT_EQ(ECSDefinition::TypeNumbers, componentCount);
    ASSERT_EQ(ECSDefinition::groupNumbers, groupCount);
    // The counts are written out so that a change to the lists is noticed here. The slot test
    // below repeats both numbers.
    EXPECT_EQ(componentCount, 17);
    EXPECT_EQ(groupCount, 10);

    int i = 0;
    // The comma fold runs the check row by row from the left, so i always equals the row's
    // position in the list.
    std::apply(
        [&](const auto&... row) {
            auto check = [&](const auto& r) {
                using T = typename std::remove_cvref_t<decltype(r)>::Type;
                EXPECT_EQ(ECSDefinition::GetComponentId<T>(), i) << r.name;
                EXPECT_EQ(ECSDefinition::GetComponentBit<T>(), std::int64_t{1} << i) << r.name;
                const auto* entry = platform::TypeRegistry<IComponent>::Find(r.name);
                ASSERT_NE(entry, nullptr) << r.name;
                std::unique_ptr<IComponent> made = entry->create();
                // typeid of the pointed-to object gives its real class, which shows that the name
                // creates this row's type and not another one.
                EXPECT_EQ(std::type_index(typeid(*made)), std::type_index(typeid(T))) << r.name;
                ++i;
            };
            (check(row), ...);
        },
        gameComponentTypes);

    int s = 0;
    std::apply(
        [&](const auto&... row) {
            auto check = [&](const auto& r) {
                using G = typename std::remove_cvref_t<decltype(r)>::Type;
                EXPECT_EQ(ECSDefinition::GetComponentGroupIDSlot<G>(), s) << r.name;
                // The table is the way back from a slot to its type and must agree with the lookup
                // above.
                EXPECT_EQ(ECSDefinition::groupTypes[static_cast<size_t>(s)].type, std::type_index(typeid(G)));
                ++s;
            };
            (check(row), ...);
        },
        gameGroupTypes);

    // A second numbering changes nothing.
    InitGameTypeNumbers();
    EXPECT_EQ(ECSDefinition::TypeNumbers, componentCount);
    EXPECT_EQ(ECSDefinition::groupNumbers, groupCount);
}

TEST(ComponentBit, IsOneShiftedByIdModulo64In64Bits) {
    EXPECT_EQ(ECSDefinition::ComputeBit(0), 1);
    // Bit 31 alone: not sign-extended into the upper half.
    EXPECT_EQ(ECSDefinition::ComputeBit(31), std::int64_t{0x80000000});
    // Compared as unsigned, because bit 63 is the sign bit: as a signed number it is the smallest
    // 64-bit value, checked on its own below.
    for (int id = 32; id < 64; ++id)
        EXPECT_EQ(static_cast<std::uint64_t>(ECSDefinition::ComputeBit(id)), std::uint64_t{1} << id) << id;
    EXPECT_EQ(ECSDefinition::ComputeBit(63), std::numeric_limits<std::int64_t>::min());
    // A 65th type shares bit 0 with the first.
    EXPECT_EQ(ECSDefinition::ComputeBit(64), 1);
}

TEST_F(EntityTest, UnregisteredTypesThrowOutOfRange) {
    EXPECT_THROW(ECSDefinition::GetComponentId<StrayComponent>(), std::out_of_range);
    EXPECT_THROW(ECSDefinition::GetComponentBit(typeid(StrayComponent)), std::out_of_range);
    EXPECT_THROW(ECSDefinition::GetComponentGroupIDSlot(typeid(StrayGroup)), std::out_of_range);

    Entity entity;
    StrayComponent stray;
    EXPECT_THROW(entity.AddComponent(&stray), std::out_of_range);
    EXPECT_THROW(entity.GetComponent<StrayComponent>(), std::out_of_range);
    // The failed add must leave no bit behind, or the mask would claim a component that no slot
    // holds.
    EXPECT_EQ(entity.bits, 0);

    EntityManager manager;
    // Asking for an unnumbered group is an error, not a walk over nothing.
    EXPECT_THROW(manager.Foreach<StrayGroup>([](StrayGroup&) {}), std::out_of_range);
    EXPECT_THROW(manager.GetEntityNumbers<StrayGroup>(), std::out_of_range);
}

TEST_F(EntityTest, ComponentSlotsAndBitsStayInStep) {
    Entity entity;
    EXPECT_EQ(entity.components.size(), 17u);
    // The indices start at 0, which is also a valid place in a chunk, so a 0 here does not say
    // that the entity has joined anything.
    EXPECT_EQ(std::vector<std::int32_t>(entity.groupIds.begin(), entity.groupIds.end()),
              std::vector<std::int32_t>(10, 0));
    EXPECT_EQ(entity.GetComponent<WorkSpotComponent>(), nullptr);

    WorkSpotComponent first, second;
    // The entity only points at these local components and never owns them.
    entity.AddComponent(&first);
    const auto bits = entity.bits;
    EXPECT_EQ(bits, ECSDefinition::GetComponentBit<WorkSpotComponent>());
    entity.AddComponent(&second); // replaces, same bit
    EXPECT_EQ(entity.GetComponent<WorkSpotComponent>(), &second);
    EXPECT_EQ(entity.bits, bits);
    EXPECT_EQ(first.owner, nullptr); // AddComponent leaves owners alone

    entity.RemoveComponent<MaterialComponent>(); // not present
    EXPECT_EQ(entity.bits, bits);
    EXPECT_EQ(entity.GetComponent<MaterialComponent>(), nullptr);

    // The typed zero selects the mask form and the braces select the list form. Asking for nothing
    // is met by any entity, while a list is met only when all its types are present.
    EXPECT_TRUE(entity.HasComponents(std::int64_t{0}));
    EXPECT_TRUE(entity.HasComponents({}));
    EXPECT_TRUE(entity.HasComponents({typeid(WorkSpotComponent)}));
    EXPECT_FALSE(entity.HasComponents({typeid(WorkSpotComponent), typeid(BuildSpotComponent)}));

    entity.RemoveComponent(&first); // by run-time type: empties the slot whatever it held
    EXPECT_EQ(entity.GetComponent<WorkSpotComponent>(), nullptr);
    EXPECT_EQ(entity.bits, 0);
}

TEST_F(EntityTest, ToEntityBuildsOnceAndSetsOwners) {
    EntityComponent* holder = MakeHolder();
    holder->components.push_back(std::make_unique<WorkSpotComponent>());
    holder->components.push_back(std::make_unique<BuildSpotComponent>());

    Entity* entity = holder->ToEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->gameObject, holder->gameObject);
    EXPECT_EQ(entity->transform, &holder->gameObject->transform);
    EXPECT_EQ(entity->GetComponent<WorkSpotComponent>(), holder->components[0].get());
    EXPECT_EQ(entity->GetComponent<BuildSpotComponent>(), holder->components[1].get());
    EXPECT_EQ(holder->components[0]->owner, entity);
    EXPECT_EQ(holder->components[1]->owner, entity);
    const auto bits = entity->bits;

    // A second call returns the same entity and files nothing again.
    holder->components.push_back(std::make_unique<MaterialComponent>());
    // The entity already exists, so the component added since is not filed: its bit is missing and
    // its owner stays null. Components therefore belong in the holder before the first call.
    EXPECT_EQ(holder->ToEntity(), entity);
    EXPECT_EQ(entity->bits, bits);
    EXPECT_EQ(holder->components[2]->owner, nullptr);
}

TEST_F(EntityTest, EntityWithoutComponentsMatchesOnlyTheEmptyMask) {
    Entity* entity = MakeHolder()->ToEntity();
    EXPECT_EQ(entity->bits, 0);
    EXPECT_TRUE(entity->HasComponents(std::int64_t{0}));
    // The mask has to be compared as a whole, requiring each asked bit, so an entity with no bits
    // fails for any mask but zero.
    EXPECT_FALSE(entity->HasComponents(ECSDefinition::GetComponentBit<BonusMoneyTextEffectComponent>()));
}

TEST_F(EntityTest, AnEmptyComponentSlotIsRefused) {
    EntityComponent* holder = MakeHolder();
    holder->components.push_back(nullptr);
    // The null is reported when the entity is built, before anything could use it as a component.
    EXPECT_THROW(holder->ToEntity(), std::invalid_argument);
}

namespace {

// One component of every game type, twice over (the second replaces the first in its slot).
std::vector<std::unique_ptr<IComponent>> OneOfEachType() {
    // With 17 types this gives 34 components, and those at k and k + 17 have the same type.
    std::vector<std::unique_ptr<IComponent>> made;
    for (int copy = 0; copy < 2; ++copy)
        std::apply(
            [&](const auto&... row) {
                (made.push_back(std::make_unique<typename std::remove_cvref_t<decltype(row)>::Type>()), ...);
            },
            gameComponentTypes);
    return made;
}

// Random adds and removes against a plain array of one pointer per type: every slot, the mask and
// the group indices must agree after each step, while the stored slots grow into new blocks.
void CheckSlotsAgainstPlainArray(Entity& entity, unsigned seed) {
    // The entity does not own these components, and they are freed on return while it still points
    // at them. Callers should do nothing with the entity afterwards except destroy it.
    const auto made = OneOfEachType();
    const auto typeCount = static_cast<size_t>(ECSDefinition::TypeNumbers);
    // Half the list, 17, and not typeCount, which one caller raises to 70. The slots from 17 to 69
    // must then stay null throughout.
    const size_t realTypes = made.size() / 2;
    std::vector<IComponent*> expected(typeCount, nullptr);
    // Distinct non-zero marks, 1, 8, 15 up to 64 for ten groups, so an index that is lost or
    // shifted when the storage grows shows up.
    for (size_t s = 0; s < entity.groupIds.size(); ++s)
        entity.groupIds[s] = static_cast<std::int32_t>(7 * s + 1);
    // The seed is fixed, so a failing step number can be reached again with the same run.
    std::mt19937 rng(seed);
    for (int step = 0; step < 400; ++step) {
        const size_t pick = rng() % made.size();
        // The list follows the type order, so the remainder is the component's id: picks 3 and 20
        // both mean id 3.
        const size_t id = pick % realTypes;
        // About one step in three removes, often from a slot that is empty or holds the other
        // copy. Both are meant to work, as removal goes by type alone.
        if (rng() % 3 == 0) {
            entity.RemoveComponent(made[pick].get());
            expected[id] = nullptr;
        } else {
            entity.AddComponent(made[pick].get());
            expected[id] = made[pick].get();
        }
        std::int64_t bits = 0;
        for (size_t i = 0; i < typeCount; ++i) {
            // The entity may store its slots compactly, but reading by id must give the same as
            // the plain array, with null for an absent type.
            ASSERT_EQ(entity.components[i], expected[i]) << "step " << step << ", slot " << i;
            if (expected[i]) bits |= ECSDefinition::ComputeBit(static_cast<int>(i));
        }
        ASSERT_EQ(entity.bits, bits) << "step " << step;
        for (size_t s = 0; s < entity.groupIds.size(); ++s)
            ASSERT_EQ(entity.groupIds[s], static_cast<std::int32_t>(7 * s + 1)) << "step " << step;
    }
    EXPECT_EQ(entity.GetComponent<WorkSpotComponent>(),
              expected[static_cast<size_t>(ECSDefinition::GetComponentId<WorkSpotComponent>())]);
}

} // namespace

TEST_F(EntityTest, StoredSlotsReadLikeOneSlotPerType) {
    {
        Entity alone; // no room at first: every new type may move the block
        CheckSlotsAgainstPlainArray(alone, 1);
    }
    auto placed = Entity::Make(2); // its first block behind it, then moved out as it grows
    CheckSlotsAgainstPlainArray(*placed, 2);
    placed.reset();

    // Past 64 types a mask cannot tell them apart: one stored slot per type.
    const int realCount = ECSDefinition::TypeNumbers;
    // Set before the entities below are made, since they take their number of slots from it. The
    // inner block ends before the old value returns, so they are also destroyed under the count
    // they were built with.
    ECSDefinition::TypeNumbers = 70;
    {
        Entity wide;
        EXPECT_EQ(wide.components.size(), 70u);
        CheckSlotsAgainstPlainArray(wide, 3);
        auto wideMade = Entity::Make(1);
        CheckSlotsAgainstPlainArray(*wideMade, 4);
    }
    // Other tests read this static count. A failed ASSERT in the helper returns from the helper
    // alone, so this line is still reached.
    ECSDefinition::TypeNumbers = realCount;
}
