#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/MergeAreaComponent.h"
#include "characters/TopDownCharacterGroup.h"
#include "characters/TopDownCharacterMovementComponent.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "core/CoreTypes.h"
#include "core/ECSDefinition.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "economy/BonusMoneyTextEffectComponent.h"
#include "economy/MoneyEffectComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "economy/TapEffectComponent.h"
#include "economy/TapEffectGroup.h"
#include "platform/scene/Scene.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "production/StockSpotComponent.h"
#include "production/StockSpotGroup.h"
#include "services/LifeTimeComponent.h"
#include "services/LifeTimeGroup.h"
#include "services/SpawnSoundComponent.h"

#include <gtest/gtest.h>
#include <typeindex>

using namespace Tamsel;

namespace {

struct StrayComponent : IComponent {};
struct StrayGroup : ComponentGroupOf<StrayGroup, WorkSpotComponent> {};

class EntityTest : public ::testing::Test {
protected:
    platform::Scene scene{"test", true};

    void SetUp() override { ECSDefinition::Init(); }

    EntityComponent* MakeHolder() { return scene.CreateObject("holder")->AddBehaviour<EntityComponent>(); }
};

} // namespace

TEST_F(EntityTest, RegistrationTableNumbersTypesDenselyInOrder) {
    const std::type_index components[] = {typeid(BonusMoneyTextEffectComponent),
                                          typeid(BuildingComponent),
                                          typeid(BuildSpotComponent),
                                          typeid(CharacterComponent),
                                          typeid(CharacterPutableComponent),
                                          typeid(MaterialCarryingComponent),
                                          typeid(MaterialComponent),
                                          typeid(MaterialCreatingComponent),
                                          typeid(MergeAreaComponent),
                                          typeid(MoneyEffectComponent),
                                          typeid(ObjectLockComponent),
                                          typeid(StockSpotComponent),
                                          typeid(TapEffectComponent),
                                          typeid(WorkSpotComponent),
                                          typeid(LifeTimeComponent),
                                          typeid(SpawnSoundComponent),
                                          typeid(TopDownCharacterMovementComponent)};
    ASSERT_EQ(ECSDefinition::TypeNumbers, 17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(ECSDefinition::GetComponentId(components[i]), i) << components[i].name();
        EXPECT_EQ(ECSDefinition::GetComponentBit(components[i]), std::int64_t{1} << i);
    }
    EXPECT_EQ(ECSDefinition::GetComponentId<WorkSpotComponent>(), 13);
    EXPECT_EQ(ECSDefinition::GetComponentBit<TopDownCharacterMovementComponent>(), std::int64_t{1} << 16);

    const std::type_index groups[] = {typeid(BuildingSpotGroup),
                                      typeid(CharacterGroup),
                                      typeid(MaterialCarryingSpotGroup),
                                      typeid(MaterialCreatingSpotGroup),
                                      typeid(ObjectLockGroup),
                                      typeid(StockSpotGroup),
                                      typeid(TapEffectGroup),
                                      typeid(WorkSpotGroup),
                                      typeid(LifeTimeGroup),
                                      typeid(TopDownCharacterGroup)};
    ASSERT_EQ(ECSDefinition::groupNumbers, 10);
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(ECSDefinition::GetComponentGroupIDSlot(groups[s]), s);
    EXPECT_EQ(ECSDefinition::GetComponentGroupIDSlot<TopDownCharacterGroup>(), 9);

    // A second Init changes nothing.
    ECSDefinition::Init();
    EXPECT_EQ(ECSDefinition::TypeNumbers, 17);
    EXPECT_EQ(ECSDefinition::groupNumbers, 10);
}

TEST(ComponentBit, IsOneShiftedByIdModulo64In64Bits) {
    EXPECT_EQ(ECSDefinition::ComputeBit(0), 1);
    // Bit 31 alone: not sign-extended into the upper half.
    EXPECT_EQ(ECSDefinition::ComputeBit(31), std::int64_t{0x80000000});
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
    EXPECT_EQ(entity.bits, 0);

    EntityManager manager;
    EXPECT_THROW(manager.Foreach<StrayGroup>([](StrayGroup&) {}), std::out_of_range);
    EXPECT_THROW(manager.GetEntityNumbers<StrayGroup>(), std::out_of_range);
}

TEST_F(EntityTest, ComponentSlotsAndBitsStayInStep) {
    Entity entity;
    EXPECT_EQ(entity.components.size(), 17u);
    EXPECT_EQ(entity.groupIds, std::vector<std::int32_t>(10, 0));
    EXPECT_EQ(entity.GetComponent<WorkSpotComponent>(), nullptr);

    WorkSpotComponent first, second;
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
    EXPECT_EQ(holder->ToEntity(), entity);
    EXPECT_EQ(entity->bits, bits);
    EXPECT_EQ(holder->components[2]->owner, nullptr);
}

TEST_F(EntityTest, EntityWithoutComponentsMatchesOnlyTheEmptyMask) {
    Entity* entity = MakeHolder()->ToEntity();
    EXPECT_EQ(entity->bits, 0);
    EXPECT_TRUE(entity->HasComponents(std::int64_t{0}));
    EXPECT_FALSE(entity->HasComponents(ECSDefinition::GetComponentBit<BonusMoneyTextEffectComponent>()));
}

TEST_F(EntityTest, AnEmptyComponentSlotIsRefused) {
    EntityComponent* holder = MakeHolder();
    holder->components.push_back(nullptr);
    EXPECT_THROW(holder->ToEntity(), std::invalid_argument);
}
