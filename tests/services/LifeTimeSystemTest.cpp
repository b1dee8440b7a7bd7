#include "services/LifeTimeSystem.h"

#include "core/EntityComponent.h"
#include "services/LifeTimeComponent.h"
#include "services/LifeTimeGroup.h"
#include "services/PoolSystem.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>

using namespace Tamsel;

namespace {

constexpr float frame = 1.0f / 60.0f;

class LifeTimeSystemTest : public support::LevelFixture {
protected:
    platform::Scene models{"models"};
    EntityComponent* prefab = nullptr;
    std::vector<Entity*> removed;

    void SetUp() override {
        Build<PoolSystem, LifeTimeSystem>();
        Events().onRemovedEntity += [this](Entity* e) { removed.push_back(e); };

        prefab = models.CreateObject("popup")->AddBehaviour<EntityComponent>();
        auto life = std::make_unique<LifeTimeComponent>();
        life->lifetime = 0.5f;
        prefab->components.push_back(std::move(life));
    }

    Entity* SpawnAndAnnounce() { return Announce(master->gameFunction->onSpawnEntityFromPool(prefab)); }

    // Runs frames until something is removed (at most `limit`); returns how many ran.
    int FramesUntilRemoval(int limit) {
        const size_t before = removed.size();
        for (int n = 1; n <= limit; ++n) {
            master->OnUpdate(frame);
            if (removed.size() != before) return n;
        }
        return -1;
    }
};

// The first frame whose summed delta times reach the lifetime, summed as the counter does.
int ExpectedFrames(float lifetime) {
    float t = 0.0f;
    int n = 0;
    while (t < lifetime) {
        t += frame;
        ++n;
    }
    return n;
}

} // namespace

TEST_F(LifeTimeSystemTest, RemovesOnceWhenTheCounterFirstReachesTheLifetimeAndRestartsOnReannouncing) {
    Entity* a = SpawnAndAnnounce();
    Entity* b = SpawnAndAnnounce();
    const int expected = ExpectedFrames(0.5f);
    EXPECT_EQ(FramesUntilRemoval(100), expected);
    // Both ran out in the same update: removing the first does not make the walk skip the second.
    EXPECT_EQ(removed, (std::vector<Entity*>{a, b}));
    EXPECT_GE(a->GetComponent<LifeTimeComponent>()->timeCount, 0.5f);
    EXPECT_FALSE(a->gameObject->ActiveSelf());

    EXPECT_EQ(FramesUntilRemoval(120), -1); // never again while out of the group
    EXPECT_EQ(removed.size(), 2u);

    // Handed out again and announced: the counter starts over.
    ASSERT_EQ(master->gameFunction->onSpawnEntityFromPool(prefab), a);
    Announce(a);
    EXPECT_EQ(a->GetComponent<LifeTimeComponent>()->timeCount, 0.0f);
    removed.clear();
    EXPECT_EQ(FramesUntilRemoval(100), expected);
    EXPECT_EQ(removed, (std::vector<Entity*>{a}));
}
