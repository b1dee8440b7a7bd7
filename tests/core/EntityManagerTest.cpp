/*
 * Checks how entities join, leave and are found in the manager's chunks, one chunk for each group
 * type. A chunk keeps a group instance for each place; leaving makes the place inactive and puts
 * its index on a list of free places, from which the next join takes the last one. The fixture
 * makes entities in its own scene, and the tests then compare counts, walk order and queries, and
 * sometimes the chunk's own lists. Several tests change membership during a walk, repeat a join or
 * removal, or make a join fail.
 */
#include "core/EntityManager.h"
#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "characters/TopDownCharacterGroup.h"
#include "characters/WorkSpotGroup.h"
#include "core/EntityComponent.h"
#include "platform/scene/Scene.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "services/LifeTimeGroup.h"
#include "shell/GameTypes.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Tamsel;

namespace {

// Joins refused for spots with a negative ID: Init throws after filling its fields.
class RefusingGroup : public ComponentGroupOf<RefusingGroup, WorkSpotComponent> {
public:
    // The base call comes first because it fills data1, which the check reads. By the time of the
    // throw the instance already points at the refused entity, which is the state the chunk has to
    // clean up after.
    void Init(Entity* e) override {
        ComponentGroupOf::Init(e);
        if (data1->ID < 0) throw std::runtime_error("refused");
    }
};
// The same by hand, so its chunk keeps the instances on the heap.
class HandRefusingGroup : public ComponentGroup {
public:
    WorkSpotComponent* spot = nullptr;
    std::int64_t GetTargetBits() const override {
        return ECSDefinition::GetComponentBit<WorkSpotComponent>();
    }
    // Sets the spot but not the entity. The shared check reads g.entity from this group as well,
    // so the chunk has to fill that in itself.
    void Init(Entity* e) override {
        spot = e->GetComponent<WorkSpotComponent>();
        if (spot->ID < 0) throw std::runtime_error("refused");
    }
    // The new instance is empty; its spot stays null until Init runs for the entity that takes the
    // place.
    std::unique_ptr<ComponentGroup> CreateInstance(Entity*) const override {
        return std::make_unique<HandRefusingGroup>();
    }
};

class EntityManagerTest : public ::testing::Test {
protected:
    // Declared before the manager and so destroyed after it: the chunks hold plain pointers to
    // entities whose objects live in this scene.
    platform::Scene scene{"test", true};
    std::unique_ptr<EntityManager> manager;

    void SetUp() override {
        // The manager finds chunks by the numbers given to the types, so the numbering has to come
        // before it is built.
        InitGameTypeNumbers();
        manager = std::make_unique<EntityManager>();
    }

    // An entity carrying one new component of each listed type, at `position`.
    template <class... Cs>
    Entity* Make(glm::vec3 position = glm::vec3(0.0f)) {
        platform::SceneObject* object = scene.CreateObject("e");
        object->transform.localPosition = position;
        // Components go into the holder in the listed order, and all of them before ToEntity,
        // which files the holder's components only once.
        auto* holder = object->AddBehaviour<EntityComponent>();
        (holder->components.push_back(std::make_unique<Cs>()), ...);
        return holder->ToEntity();
    }
    Entity* Character(glm::vec3 position = glm::vec3(0.0f)) { return Make<CharacterComponent>(position); }

    // The order is that of places, which differs from the order of joining once a freed place has
    // been taken again.
    std::vector<Entity*> Walk() {
        std::vector<Entity*> seen;
        manager->Foreach<CharacterGroup>([&](CharacterGroup& g) { seen.push_back(g.entity); });
        return seen;
    }
    ComponentChunk& Characters() { return manager->ChunkOf<CharacterGroup>(); }

    // A join whose Init throws, on a new place and on a freed one, leaves no member behind.
    template <class G>
    void ExpectRefusedJoinLeavesNoTrace() {
        // Built without the manager, because the refusing groups are not in the game's type list
        // and have no slot there. This chunk uses slot 0 of the entities' group indices.
        ComponentChunk chunk(std::make_unique<G>(), 0);
        Entity* refused = Make<WorkSpotComponent>();
        // Init decides by the ID, so it has to be set before the join is tried.
        refused->GetComponent<WorkSpotComponent>()->ID = -1;
        Entity* a = Make<WorkSpotComponent>({1, 0, 0});
        Entity* b = Make<WorkSpotComponent>({2, 0, 0});
        auto walk = [&] {
            std::vector<Entity*> seen;
            chunk.Iterate<G>([&](G& g) { seen.push_back(g.entity); });
            return seen;
        };

        EXPECT_THROW(chunk.AddEntity(refused), std::runtime_error);
        ASSERT_EQ(chunk.GetEntityNumbers(), 0);
        // The refused entity stands at the origin, exactly the point asked about, so it would be
        // the answer if any trace of it were left.
        EXPECT_EQ(chunk.GetClosestEntityToPoint(glm::vec3(0.0f)), nullptr);
        chunk.AddEntity(a);
        // The first real member gets place 0, which shows that the failed join used up no index.
        EXPECT_EQ(walk(), std::vector<Entity*>{a});
        EXPECT_EQ(a->groupIds[0], 0);

        chunk.RemoveEntity(a);
        // This time the join tries the freed place 0 instead of a new one. After the throw the
        // place must be back on the free list, and just once.
        EXPECT_THROW(chunk.AddEntity(refused), std::runtime_error);
        ASSERT_EQ(chunk.GetEntityNumbers(), 0);
        EXPECT_EQ(chunk.bannedIndex, std::vector<int>{0});
        chunk.RemoveEntity(refused); // never joined: nothing to withdraw
        chunk.AddEntity(b);
        EXPECT_EQ(walk(), std::vector<Entity*>{b});
        // With a radius of 5 both b, 2 away, and the refused entity at the origin would be in
        // reach, so a leftover would appear beside b.
        EXPECT_EQ(chunk.GetEntityCloseToPoint(glm::vec3(0.0f), 5.0f), std::vector<Entity*>{b});
        EXPECT_TRUE(chunk.bannedIndex.empty());
    }
};

} // namespace

// Four groups here have the work spot as their first component. An entity with only that component
// joins them all, with the other fields null, while one that has the other components but no work
// spot joins none of them.
TEST_F(EntityManagerTest, MembershipFollowsTheFirstComponentAlone) {
    Entity* spotOnly = Make<WorkSpotComponent>();
    Entity* building = Make<WorkSpotComponent, BuildSpotComponent>();
    Entity* noSpot = Make<BuildSpotComponent, MaterialCreatingComponent, MaterialCarryingComponent>();
    for (Entity* e : {spotOnly, building, noSpot})
        manager->AddEntity(e);

    EXPECT_EQ(manager->GetEntityNumbers<BuildingSpotGroup>(), 2);
    EXPECT_EQ(manager->GetEntityNumbers<MaterialCreatingSpotGroup>(), 2);
    EXPECT_EQ(manager->GetEntityNumbers<MaterialCarryingSpotGroup>(), 2);
    EXPECT_EQ(manager->GetEntityNumbers<WorkSpotGroup>(), 2);
    EXPECT_EQ(manager->GetEntityNumbers<CharacterGroup>(), 0);

    std::vector<std::pair<Entity*, BuildSpotComponent*>> seen;
    manager->Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& g) {
        // The first component decides membership and is therefore present in a member. The second
        // may be null, so code that walks such a group has to test it.
        EXPECT_EQ(g.data1, g.entity->GetComponent<WorkSpotComponent>());
        seen.emplace_back(g.entity, g.data2);
    });
    ASSERT_EQ(seen.size(), 2u);
    // The cast gives make_pair the pointer type it needs; a bare nullptr would make a pair of
    // another type.
    EXPECT_EQ(seen[0], std::make_pair(spotOnly, static_cast<BuildSpotComponent*>(nullptr)));
    EXPECT_EQ(seen[1], std::make_pair(building, building->GetComponent<BuildSpotComponent>()));
}

// Four members take places 0 to 3. Freeing 1 and then 2 leaves 2 as the last freed, so the next
// two joins get 2 and then 1, and the walk meets the second newcomer before the first.
TEST_F(EntityManagerTest, FreedPlacesAreReusedLastFreedFirst) {
    Entity* e[4] = {Character(), Character(), Character(), Character()};
    for (Entity* x : e)
        manager->AddEntity(x);
    manager->RemoveEntity(e[1]);
    manager->RemoveEntity(e[2]);
    EXPECT_EQ(manager->GetEntityNumbers<CharacterGroup>(), 2);
    // Freed places keep their instances: the chunk still has four while only two are active.
    EXPECT_EQ(Characters().groups.size(), 4u);

    ComponentGroup* place1 = Characters().groups[1];
    Entity* first = Character();
    Entity* second = Character();
    manager->AddEntity(first);
    manager->AddEntity(second);
    const int slot = ECSDefinition::GetComponentGroupIDSlot<CharacterGroup>();
    EXPECT_EQ(first->groupIds[slot], 2);
    EXPECT_EQ(second->groupIds[slot], 1);
    EXPECT_EQ(Characters().groups[1], place1); // the same instance, re-initialised
    EXPECT_EQ(static_cast<CharacterGroup*>(place1)->data1, second->GetComponent<CharacterComponent>());
    EXPECT_EQ(Characters().groups.size(), 4u);
    EXPECT_EQ(Walk(), (std::vector<Entity*>{e[0], second, first, e[3]}));
}

TEST_F(EntityManagerTest, WalkSeesChangesMadeDuringItByIndex) {
    Entity* a = Character();
    Entity* b = Character();
    Entity* c = Character();
    Entity* d = Character();
    for (Entity* x : {a, b, c, d})
        manager->AddEntity(x);
    manager->RemoveEntity(c); // place 2 free
    Entity* reuser = Character();
    Entity* appended = Character();

    std::vector<Entity*> seen;
    // At the start a, b and d hold places 0, 1 and 3, and place 2 is free. The walk covers the
    // four places that existed then, so a newcomer is met only if it lands on one of them ahead of
    // the current place. It must go by index, since the joins made inside it can grow the storage.
    manager->Foreach<CharacterGroup>([&](CharacterGroup& g) {
        seen.push_back(g.entity);
        if (g.entity != a) return;
        manager->AddEntity(reuser);   // takes the free place 2, ahead: visited
        manager->AddEntity(appended); // place 4, beyond the count taken at the start
        for (int i = 0; i < 64; ++i)
            manager->AddEntity(Character()); // grows the chunk's storage
        // Done after the 64 joins on purpose: freed earlier, place 1 would be taken by one of
        // those characters, and the walk would visit it.
        manager->RemoveEntity(b);            // ahead: skipped
    });
    EXPECT_EQ(seen, (std::vector<Entity*>{a, reuser, d}));
}

// The two groups are filled in step so that the same pattern of gaps is tested for both. 600
// members make the storage grow far past its start.
TEST_F(EntityManagerTest, WalksCrossStorageBlocksAndHandMadeGroupsAlike) {
    std::vector<Entity*> characters, lifetimes;
    for (int i = 0; i < 600; ++i) {
        characters.push_back(Character());
        lifetimes.push_back(Make<LifeTimeComponent>());
        manager->AddEntity(characters.back());
        manager->AddEntity(lifetimes.back());
    }
    // Removes 0, 3, 6 and so on up to 597, which is 200 of the 600. The 400 left start at index 1
    // and end at 599.
    for (int i = 0; i < 600; i += 3) {
        manager->RemoveEntity(characters[i]);
        manager->RemoveEntity(lifetimes[i]);
    }
    std::vector<Entity*> expected;
    for (int i = 0; i < 600; ++i)
        if (i % 3 != 0) expected.push_back(characters[i]);
    EXPECT_EQ(Walk(), expected);
    EXPECT_EQ(manager->GetEntityNumbers<CharacterGroup>(), 400);

    std::vector<Entity*> seen;
    manager->Foreach<LifeTimeGroup>([&](LifeTimeGroup& g) { seen.push_back(g.entity); });
    ASSERT_EQ(seen.size(), 400u);
    EXPECT_EQ(seen.front(), lifetimes[1]);
    EXPECT_EQ(seen.back(), lifetimes[599]);
}

// The chunk has had a member, so an instance still exists in place 0. Each query has to skip it as
// inactive, not merely cope with an empty list.
TEST_F(EntityManagerTest, QueriesOnAnEmptyChunk) {
    Entity* gone = Character();
    manager->AddEntity(gone);
    manager->RemoveEntity(gone); // an inactive instance only

    EXPECT_EQ(manager->GetEntityNumbers<CharacterGroup>(), 0);
    // With no members there is nothing to fail the test, so the answer is true even though the
    // callback returns false.
    EXPECT_TRUE(manager->Check<CharacterGroup>([](CharacterGroup&) { return false; }));
    EXPECT_EQ(manager->Count<CharacterGroup>([](CharacterGroup&) { return 1; }), 0);
    EXPECT_EQ(manager->GetFirst<CharacterGroup>(), nullptr);
    EXPECT_EQ(manager->GetClosestEntityToPoint<CharacterGroup>(glm::vec3(0.0f)), nullptr);
    EXPECT_EQ(manager->GetEntityToValue<CharacterGroup>([](CharacterGroup&, int) { return true; }, 0),
              nullptr);
    EXPECT_TRUE(manager->GetEntitiesCloseToPoint<CharacterGroup>(glm::vec3(0.0f), 1e9f).empty());
    EXPECT_TRUE(Walk().empty());
}

TEST_F(EntityManagerTest, CheckCountAndSearchWalkActiveMembersInOrder) {
    Entity* e[3] = {Character(), Character(), Character()};
    // The stocks are 1, 2 and 3. Removing the first entity leaves 2 and 3 at places 1 and 2.
    int stock = 1;
    for (Entity* x : e) {
        x->GetComponent<CharacterComponent>()->stockNumber = stock++;
        manager->AddEntity(x);
    }
    manager->RemoveEntity(e[0]);

    EXPECT_EQ(manager->GetFirst<CharacterGroup>(), e[1]);
    // Count adds up what the callback returns, so it gives the sum of the stocks, 5, and not the
    // number of members.
    EXPECT_EQ(manager->Count<CharacterGroup>([](CharacterGroup& g) { return g.data1->stockNumber; }), 2 + 3);
    int visited = 0;
    EXPECT_FALSE(manager->Check<CharacterGroup>([&](CharacterGroup& g) {
        ++visited;
        return g.data1->stockNumber > 2;
    }));
    EXPECT_EQ(visited, 1); // stops at the first false
    auto byStock = [](CharacterGroup& g, int n) { return g.data1->stockNumber >= n; };
    // The search returns the first member in place order that the callback accepts. For 1 that is
    // e[1], because e[0] has left; for 3 the member with stock 2 is passed over; for 4 nobody fits
    // and the result is null.
    EXPECT_EQ(manager->GetEntityToValue<CharacterGroup>(byStock, 1), e[1]);
    EXPECT_EQ(manager->GetEntityToValue<CharacterGroup>(byStock, 3), e[2]);
    EXPECT_EQ(manager->GetEntityToValue<CharacterGroup>(byStock, 4), nullptr);

    float total = 0.0f;
    // The extra argument is handed on to the callback at each visit: two members times 0.25 make
    // 0.5.
    manager->Foreach<CharacterGroup>([&](CharacterGroup&, float dt) { total += dt; }, 0.25f);
    EXPECT_FLOAT_EQ(total, 0.5f);
}

TEST_F(EntityManagerTest, DistancesAreThreeDimensionalWithTheBoundIncluded) {
    // The offsets have whole-number lengths, 3-4-5 for the diagonal one, so the distance comes out
    // as exactly 5 and the included bound can be tested without rounding.
    Entity* above = Character({0, 5, 0});     // exactly 5 away, straight up
    Entity* diagonal = Character({3, 0, 4});  // exactly 5 away in the plane
    Entity* tieLater = Character({0, 0, -5}); // ties with the two above
    Entity* far = Character({0, 6, 0});
    for (Entity* x : {above, diagonal, tieLater, far})
        manager->AddEntity(x);

    EXPECT_EQ(manager->GetEntitiesCloseToPoint<CharacterGroup>(glm::vec3(0.0f), 5.0f),
              (std::vector<Entity*>{above, diagonal, tieLater}));
    EXPECT_EQ(manager->GetEntitiesCloseToPoint<CharacterGroup>(glm::vec3(0.0f), 4.99f).size(), 0u);
    // Equal distances: the lowest index wins.
    EXPECT_EQ(manager->GetClosestEntityToPoint<CharacterGroup>(glm::vec3(0.0f)), above);
    // With place 0 inactive, the tie is between places 1 and 2, and the lower index wins again.
    manager->RemoveEntity(above);
    EXPECT_EQ(manager->GetClosestEntityToPoint<CharacterGroup>(glm::vec3(0.0f)), diagonal);
    // Height counts: from (0, 6, 0) the one overhead is closest.
    EXPECT_EQ(manager->GetClosestEntityToPoint<CharacterGroup>({0, 6, 0}), far);
}

// Joining again as a member keeps the one place. Were place 0 put on the free list twice, b and c
// would both be given it and one would overwrite the other.
TEST_F(EntityManagerTest, AnnouncingOrWithdrawingTwiceCannotShareAPlace) {
    Entity* a = Character();
    Entity* b = Character();
    manager->AddEntity(a);
    manager->AddEntity(a);
    EXPECT_EQ(manager->GetEntityNumbers<CharacterGroup>(), 1);

    manager->RemoveEntity(a);
    manager->RemoveEntity(a);
    // A new entity's group index is 0, the same number as a real place, so the chunk cannot tell a
    // member by the index alone.
    manager->RemoveEntity(b); // never a member
    EXPECT_EQ(Characters().bannedIndex, std::vector<int>{0});

    Entity* c = Character();
    manager->AddEntity(b);
    manager->AddEntity(c);
    EXPECT_EQ(Walk(), (std::vector<Entity*>{b, c}));
}

// Joining sets the count to zero, whatever it was before. Leaving does not touch it, so the last
// value can still be read until the next join.
TEST_F(EntityManagerTest, LifeTimeRestartsOnEveryJoin) {
    Entity* e = Make<LifeTimeComponent>();
    auto* life = e->GetComponent<LifeTimeComponent>();
    life->timeCount = 2.0f;
    manager->AddEntity(e);
    EXPECT_EQ(life->timeCount, 0.0f);
    life->timeCount = 1.5f;
    manager->RemoveEntity(e);
    EXPECT_EQ(life->timeCount, 1.5f);
    manager->AddEntity(e);
    EXPECT_EQ(life->timeCount, 0.0f);
    manager->Foreach<LifeTimeGroup>([&](LifeTimeGroup& g) { EXPECT_EQ(g.lifeTimeComponent, life); });
}

TEST_F(EntityManagerTest, TopDownGroupBuildsASymmetricFanOfCasts) {
    Entity* e = Make<TopDownCharacterMovementComponent>({1, 2, 3});
    auto* movement = e->GetComponent<TopDownCharacterMovementComponent>();
    // Set before the join, because the rotations are worked out from these fields at that moment.
    // Three rays 10 degrees apart, centred on forward, turn by -10, 0 and 10 degrees.
    movement->castRayNumbers = 3;
    movement->castAngle = 10.0f;
    manager->AddEntity(e);

    ASSERT_EQ(movement->castRotations.size(), 3u);
    const float expected[] = {-10.0f, 0.0f, 10.0f};
    for (int i = 0; i < 3; ++i) {
        // Forward is +z, so turning it by the rotation and taking atan2 of x and z gives back the
        // angle about the y axis.
        glm::vec3 dir = movement->castRotations[i] * glm::vec3(0, 0, 1);
        // Positive turns about +y go from forward towards +x.
        EXPECT_NEAR(glm::degrees(std::atan2(dir.x, dir.z)), expected[i], 1e-3f);
    }
    manager->Foreach<TopDownCharacterGroup>([&](TopDownCharacterGroup& g) {
        EXPECT_EQ(g.characterMovement, movement);
        EXPECT_EQ(g.transform, e->transform);
    });
}

TEST_F(EntityManagerTest, AJoinWhoseInitThrowsLeavesTheChunkAsItWas) {
    ExpectRefusedJoinLeavesNoTrace<RefusingGroup>();     // instances side by side in blocks
    ExpectRefusedJoinLeavesNoTrace<HandRefusingGroup>(); // instances on the heap
}

// Removing the deciding component from a member must not leave its place pointing at the freed
// component: withdrawing still finds the member, and announcing it again drops it.
TEST_F(EntityManagerTest, AMemberThatLostItsDecidingComponentIsDropped) {
    struct Case {
        const char* name;
        bool withdraw; // or announce again
    };
    for (const Case& c : {Case{"withdrawn", true}, Case{"announced again", false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh chunks, so the kept entity is again at place 0 and the lost one at
        // place 1.
        manager = std::make_unique<EntityManager>();
        Entity* kept = Character();
        Entity* lost = Character();
        manager->AddEntity(kept);
        manager->AddEntity(lost);

        // The holder owns the components, while the entity only points at them. The component is
        // therefore taken off the entity first and freed after that.
        auto& holder = *lost->gameObject->GetBehaviour<EntityComponent>();
        lost->RemoveComponent<CharacterComponent>();
        holder.components.clear(); // frees the component the place pointed at
        // The entity's mask no longer matches the group, so neither call can go by the mask to
        // find the old membership; it has to be found through the place the entity held.
        if (c.withdraw)
            manager->RemoveEntity(lost);
        else
            manager->AddEntity(lost);

        EXPECT_EQ(Walk(), std::vector<Entity*>{kept});
        EXPECT_EQ(manager->GetEntityNumbers<CharacterGroup>(), 1);
        EXPECT_EQ(Characters().bannedIndex, std::vector<int>{1});
        manager->RemoveEntity(lost); // already gone: nothing more to free
        EXPECT_EQ(Characters().bannedIndex, std::vector<int>{1});
    }
}
