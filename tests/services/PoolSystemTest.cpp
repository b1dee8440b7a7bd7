/*
 * Checks how entities are handed out from a pool and taken back. Templates live in a scene of
 * their own, copies are requested through the game function hook, and they are returned by raising
 * the removed-entity event. The pool keeps its copies in a list per template, keyed by the
 * instance ID of the template's object, and a copy counts as free while its object is switched
 * off. Reuse therefore depends on the active flag and on list order, which the tests observe
 * through the entities they get back.
 */
#include "services/PoolSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "core/EntityComponent.h"
#include "services/LifeTimeComponent.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Tamsel;

namespace {

class PoolSystemTest : public support::LevelFixture {
protected:
    platform::Scene models{"models"};
    PoolSystem* poolSystem = nullptr;

    void SetUp() override {
        Build<PoolSystem>();
        poolSystem = &System<PoolSystem>();
    }

    // The position and the lifetime component give a copy state that can be told apart later from
    // a freshly made one.
    EntityComponent* Template(const char* name, glm::vec3 position) {
        platform::SceneObject* model = models.CreateObject(name);
        model->transform.localPosition = position;
        auto* prefab = model->AddBehaviour<EntityComponent>();
        prefab->components.push_back(std::make_unique<LifeTimeComponent>());
        return prefab;
    }

    Entity* Spawn(EntityComponent* prefab) { return master->gameFunction->onSpawnEntityFromPool(prefab); }
    void Remove(Entity* entity) { master->gameEvent->onRemovedEntity.Invoke(entity); }
};

} // namespace

TEST_F(PoolSystemTest, ReusesTheFirstFreeCopyInCreationOrderAsItWasLeft) {
    EntityComponent* effect = Template("effect", {1, 2, 3});
    Entity* first = Spawn(effect);
    Entity* second = Spawn(effect);
    Entity* third = Spawn(effect);
    EXPECT_TRUE(first != second && second != third && first != third);
    EXPECT_EQ(first->gameObject->scene, &scene);
    EXPECT_EQ(first->transform->parent, nullptr);
    EXPECT_EQ(first->transform->GetPosition(), glm::vec3(1, 2, 3)); // the template's own pose
    for (Entity* e : {first, second, third})
        Announce(e);

    second->transform->SetPosition({7, 0, 7});
    second->GetComponent<LifeTimeComponent>()->lifetime = 9.0f;
    // Removed in reverse order, so that picking the most or the least recently removed copy could
    // be told from picking by creation order: the latter gives second, then third.
    Remove(third);
    Remove(second);
    EXPECT_FALSE(second->gameObject->ActiveSelf());
    EXPECT_FALSE(third->gameObject->ActiveSelf());

    // Second before third: creation order, not removal order. Unchanged until the caller moves it.
    Entity* again = Spawn(effect);
    EXPECT_EQ(again, second);
    EXPECT_TRUE(again->gameObject->ActiveSelf());
    EXPECT_EQ(again->transform->GetPosition(), glm::vec3(7, 0, 7));
    EXPECT_EQ(again->GetComponent<LifeTimeComponent>()->lifetime, 9.0f);
    EXPECT_EQ(Spawn(effect), third);

    Entity* fourth = Spawn(effect);
    // Both free copies were taken again, so the fourth request had to create one. Reuse neither
    // reorders the list nor adds duplicates.
    EXPECT_EQ(poolSystem->pool.at(effect->gameObject->instanceID),
              (std::vector<Entity*>{first, second, third, fourth}));
    EXPECT_EQ(effect->owner, nullptr); // the template itself never becomes an entity
}

TEST_F(PoolSystemTest, TemplatesDoNotShareCopies) {
    EntityComponent* coin = Template("coin", {});
    EntityComponent* spark = Template("spark", {});
    Entity* coinCopy = Spawn(coin);
    Remove(coinCopy);
    Entity* sparkCopy = Spawn(spark);
    EXPECT_NE(sparkCopy, coinCopy);
    EXPECT_FALSE(coinCopy->gameObject->ActiveSelf());
    EXPECT_EQ(poolSystem->pool.size(), 2u);
    // The coin copy stayed free while spark was served, so the next coin request gets it back.
    EXPECT_EQ(Spawn(coin), coinCopy);
}

TEST_F(PoolSystemTest, CopiesOfASwitchedOffTemplateAreInUse) {
    EntityComponent* hidden = Template("hidden", {});
    hidden->gameObject->SetActive(false);
    Entity* a = Spawn(hidden);
    // If a copy took over the template's switched-off state, it would look free and this request
    // would return the first one again.
    Entity* b = Spawn(hidden);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->gameObject->ActiveSelf());
}

TEST_F(PoolSystemTest, AnyRemovedEntityIsSwitchedOffAfterLeavingItsGroups) {
    // Added directly, not spawned from a template, so the pool has no list for it. Removal must
    // still switch it off, without creating a list.
    Entity* worker = AddEntity("worker", std::make_unique<CharacterComponent>());
    ASSERT_EQ(master->entityManager->GetEntityNumbers<CharacterGroup>(), 1);

    Remove(worker);
    EXPECT_FALSE(worker->gameObject->ActiveSelf());
    EXPECT_EQ(master->entityManager->GetEntityNumbers<CharacterGroup>(), 0);
    EXPECT_TRUE(poolSystem->pool.empty());
}

TEST_F(PoolSystemTest, AMissingTemplateIsRefused) {
    EXPECT_THROW(Spawn(nullptr), std::invalid_argument);
    // The refusal comes before a list is created, so no entry is left behind.
    EXPECT_TRUE(poolSystem->pool.empty());
}
