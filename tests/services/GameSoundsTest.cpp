// The shipped game's sounds: the clips it makes for itself, and which game event plays which.
#include "services/GameSounds.h"

#include "characters/CharacterComponent.h"
#include "core/EntityComponent.h"
#include "economy/ObjectLockComponent.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/EngineTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "production/MaterialComponent.h"
#include "production/MaterialType.h"
#include "runtime/MasterSystem.h"
#include "services/SoundSystem.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Tamsel;
using platform::AudioClip;

namespace {

const GameSounds& Sounds() {
    return GameSounds::Synthesised();
}

std::vector<const AudioClip*> AllClips() {
    const GameSounds& s = Sounds();
    return {&s.landing,      &s.pickUp, &s.drop,     &s.merge,  &s.strokeWood,       &s.strokeRock,
            &s.strokeMining, &s.money,  &s.purchase, &s.unlock, &s.buildingFinished, &s.refused};
}

// Short, audible but quiet, without a click at either end, and each its own sound.
TEST(GameSounds, EveryClipIsShortQuietAudibleAndFadesInAndOut) {
    const std::vector<const AudioClip*> clips = AllClips();
    for (const AudioClip* clip : clips) {
        SCOPED_TRACE(clip->name);
        ASSERT_TRUE(clip->samples);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->frequency, GameSounds::frequency);
        EXPECT_GT(clip->Length(), 0.03f);
        EXPECT_LE(clip->Length(), 1.0f);
        const std::vector<float>& s = *clip->samples;
        float peak = 0.0f;
        for (float v : s)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, 0.4f);
        EXPECT_LT(std::abs(s.front()), 0.01f);
        EXPECT_LT(std::abs(s.back()), 0.01f);
        for (const AudioClip* other : clips) {
            if (other != clip) {
                EXPECT_NE(*other->samples, s) << other->name;
            }
        }
    }
    EXPECT_EQ(&GameSounds::Synthesised(), &Sounds()); // made once per process
}

// The sound system as the shipped game registers it, alone: the events are raised by hand, so
// each case shows what the sound system does with exactly that event.
class GameSoundEvents : public ::testing::Test {
protected:
    GameStat stat;
    platform::Scene world{"world", true};
    SoundSystem* sound = nullptr;
    std::unique_ptr<MasterSystem> master;

    void SetUp() override {
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        platform::Time::Reset();
        std::vector<std::unique_ptr<AGameSystem>> systems;
        auto made = SoundSystem::WithPlayersIn(world, Sounds());
        sound = made.get();
        systems.push_back(std::move(made));
        master = std::make_unique<MasterSystem>(&stat, std::move(systems), &world);
    }
    void TearDown() override { platform::Time::Reset(); }

    GameEvent& Events() { return *master->gameEvent; }

    template <class C>
    C* Spawn(const std::string& name) {
        platform::SceneObject* o = world.CreateObject(name);
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto component = std::make_unique<C>();
        C* raw = component.get();
        ec->components.push_back(std::move(component));
        ec->ToEntity();
        return raw;
    }
    // The clips started so far (one pool per clip), by name.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        for (const AudioClip* clip : AllClips())
            if (sound->soundFXPools.count(clip->GetInstanceID())) names.push_back(clip->name);
        return names;
    }
};

TEST_F(GameSoundEvents, EachGameEventPlaysItsClip) {
    CharacterComponent* worker = Spawn<CharacterComponent>("worker");
    MaterialComponent* material = Spawn<MaterialComponent>("material");
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"a worker lands", [&] { Events().onGroundedSpawnCharacter.Invoke(worker); }, {"landing"}},
        {"a worker is taken",
         [&] {
             worker->currentState = CharacterState::Hold; // as the character control left it
             Events().onOneTouchEntityBegin.Invoke(worker->owner, {}, {});
         },
         {"pick-up"}},
        // A worker in the middle of an effect is not taken: the finger found nothing to hold.
        {"a touch on a worker that is not taken",
         [&] {
             worker->currentState = CharacterState::Effect;
             Events().onOneTouchEntityBegin.Invoke(worker->owner, {}, {});
         },
         {}},
        {"a touch on the ground", [&] { Events().onOneTouchEntityBegin.Invoke(nullptr, {}, {}); }, {}},
        {"dropped on the merge area", [&] { Events().onCharacterPutMergeArea.Invoke(worker, {}); }, {"drop"}},
        {"dropped on a work spot",
         [&] { Events().onCharacterPutFreeWorkSpot.Invoke(worker, nullptr, nullptr); },
         {"drop"}},
        {"a merge", [&] { Events().onCharacterMerged.Invoke(); }, {"merge"}},
        {"a merge into a working worker",
         [&] { Events().onAlternateWorking.Invoke(worker, worker, nullptr, nullptr); },
         {"merge"}},
        {"a stroke at a tree",
         [&] {
             material->materialType = MaterialType::wood;
             Events().onSpawnedEntity.Invoke(material->owner);
         },
         {"stroke wood"}},
        {"a stroke at a rock",
         [&] {
             material->materialType = MaterialType::rock;
             Events().onSpawnedEntity.Invoke(material->owner);
         },
         {"stroke rock"}},
        {"a stroke at a vein",
         [&] {
             material->materialType = MaterialType::mining;
             Events().onSpawnedEntity.Invoke(material->owner);
         },
         {"stroke mining"}},
        {"an entity that is no material", [&] { Events().onSpawnedEntity.Invoke(worker->owner); }, {}},
        {"money", [&] { Events().onGetMoney.Invoke(100, {}); }, {"money"}},
        {"a worker bought", [&] { Events().onAddCharacterButtonPushed.Invoke(); }, {"purchase"}},
        {"income bought", [&] { Events().onIncomeUpButtonPushed.Invoke(); }, {"purchase"}},
        {"a merge bought", [&] { Events().onMergeCharacterButtonPushed.Invoke(); }, {"purchase"}},
        {"a lock bought", [&] { Events().onUnlockObjectByMoney.Invoke(500); }, {"purchase"}},
        {"a building finished", [&] { Events().onBuildingLevelUp.Invoke(); }, {"building finished"}},
        {"a refused tap", [&] { Events().onRefusedPurchase.Invoke(); }, {"refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound->soundFXPools.clear();
        c.raise();
        EXPECT_EQ(Played(), c.played);
    }
    // Muted, none of them starts anything.
    sound->SetMute(true);
    sound->soundFXPools.clear();
    for (const Case& c : cases)
        c.raise();
    EXPECT_EQ(Played(), std::vector<std::string>{});
}

// The unlock event also comes when a lock is bought (to save it at once) and for every lock a
// finished building starts opening: only a lock that has really opened since sounds.
TEST_F(GameSoundEvents, TheUnlockSoundsOnceForEachLockThatHasOpened) {
    ObjectLockComponent* open = Spawn<ObjectLockComponent>("open before");
    ObjectLockComponent* closed = Spawn<ObjectLockComponent>("closed");
    open->isLock = false;
    closed->isLock = true;
    Events().onSpawnedEntity.Invoke(open->owner);
    Events().onSpawnedEntity.Invoke(closed->owner);
    master->OnLoaded(); // the saved world is in place: the lock open before is no news

    Events().onUnlockObject.Invoke(); // bought: its animation only begins
    EXPECT_EQ(Played(), std::vector<std::string>{});
    closed->isLock = false; // the animation has ended
    Events().onUnlockObject.Invoke();
    EXPECT_EQ(Played(), std::vector<std::string>{"unlock"});
    sound->soundFXPools.clear();
    platform::Time::timeSinceLevelLoad = 5.0f; // long past the clip's shortest interval
    Events().onUnlockObject.Invoke();
    EXPECT_EQ(Played(), std::vector<std::string>{});
}

} // namespace
