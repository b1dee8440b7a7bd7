/*
 * Checks how sound effects are played through pooled players and how the volume events reach the
 * three kinds of sound. The fixture builds a master system around a single SoundSystem, with a
 * music source, an ambience source and a switched-off model source for effects. A request for a
 * clip looks up the pool under the clip's instance ID, then takes an idle player or adds one.
 * Timing decides the outcome, so the tests set the clock by hand before each request that depends
 * on it.
 */
#include "services/SoundSystem.h"

#include "core/EntityComponent.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/EngineTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "runtime/MasterSystem.h"
#include "services/SpawnSoundComponent.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

using namespace Tamsel;
using platform::AudioClip;
using platform::AudioSource;
using platform::Time;

namespace {

class SoundSystemTest : public ::testing::Test {
protected:
    GameStat stat;
    platform::Scene world{"world", true};
    AudioSource* bgm = nullptr;
    AudioSource* ambient = nullptr;
    AudioSource* model = nullptr;
    SoundSystem* sound = nullptr;
    // Declared after stat and world, which it is given pointers to, so it is destroyed before
    // them.
    std::unique_ptr<MasterSystem> master;
    // Half a second of silence: long enough for plays to overlap.
    AudioClip pop = AudioClip::Create("pop", 1, 1000, std::vector<float>(500, 0.0f));

    void SetUp() override {
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        Time::Reset();
        bgm = world.CreateObject("bgm")->AddBehaviour<AudioSource>();
        ambient = world.CreateObject("ambient")->AddBehaviour<AudioSource>();
        platform::SceneObject* fx = world.CreateObject("fx");
        model = fx->AddBehaviour<AudioSource>();
        // The model is off, so an active player in a test shows that the system switched its copy
        // on.
        fx->SetActive(false);
        std::vector<std::unique_ptr<AGameSystem>> systems;
        auto made = std::make_unique<SoundSystem>(bgm, ambient, model);
        // Taken before the move: the master system owns the object afterwards, and this pointer is
        // valid as long as master is.
        sound = made.get();
        systems.push_back(std::move(made));
        master = std::make_unique<MasterSystem>(&stat, std::move(systems), &world);
    }
    void TearDown() override { Time::Reset(); }

    // Sets both clocks, so code reading either one sees the same moment.
    void At(float seconds) {
        Time::timeSinceLevelLoad = seconds;
        Time::time = seconds;
    }
    // Throws if no request for the clip has created a pool yet, so call it after a play.
    const std::vector<AudioSource*>& Players() { return sound->soundFXPools.at(pop.GetInstanceID()).sources; }
};

} // namespace

TEST_F(SoundSystemTest, AnnouncedEntityWithASpawnSoundPlaysItWhereItStands) {
    platform::SceneObject* o = world.CreateObject("chest");
    o->transform.localPosition = {1, 2, 3};
    auto* ec = o->AddBehaviour<EntityComponent>();
    auto component = std::make_unique<SpawnSoundComponent>();
    component->spawnSound = &pop;
    ec->components.push_back(std::move(component));
    Entity* chest = ec->ToEntity();
    master->gameEvent->onSpawnedEntity.Invoke(chest);

    ASSERT_EQ(Players().size(), 1u);
    AudioSource* player = Players()[0];
    EXPECT_NE(player, model);
    EXPECT_TRUE(player->gameObject->ActiveSelf());
    EXPECT_EQ(player->transform->GetPosition(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(SoundSystemTest, SameClipWithinTheIntervalIsDroppedAndOverlapsGrowThePool) {
    struct Case {
        float gap;
        size_t players; // after two requests
    };
    // At a gap of 0.05 s the second request is dropped: one player, last played at 1.0. At 0.15 s
    // it is accepted while the first play still runs, as 500 samples at 1000 Hz last 0.5 s: two
    // players, last played at 1.15.
    for (Case c : {Case{0.05f, 1}, Case{0.15f, 2}}) {
        SCOPED_TRACE(c.gap);
        // Drops the pool of the previous case, along with its last played time, which would
        // otherwise count against the first request here.
        sound->soundFXPools.clear();
        At(1.0f);
        sound->PlaySoundOneShot(&pop, {});
        At(1.0f + c.gap);
        sound->PlaySoundOneShot(&pop, {5, 0, 0});
        EXPECT_EQ(Players().size(), c.players);
        EXPECT_FLOAT_EQ(sound->soundFXPools.at(pop.GetInstanceID()).lastPlayedTime,
                        1.0f + (c.players - 1) * c.gap);
    }
    // Once the first sound has ended its player is taken again instead of a new copy.
    At(2.0f);
    // The plays began at 1.0 and 1.15, so both have ended by 1.65. The first idle player in the
    // list is used.
    sound->PlaySoundOneShot(&pop, {7, 0, 0});
    ASSERT_EQ(Players().size(), 2u);
    EXPECT_EQ(Players()[0]->transform->GetPosition(), glm::vec3(7, 0, 0));
}

TEST_F(SoundSystemTest, EffectVolumeAppliesToPlayersAsTheyStartMusicAndAmbienceAtOnce) {
    sound->PlaySoundOneShot(&pop, {});
    master->gameEvent->onChangeSoundFXVolume.Invoke(0.3f);
    EXPECT_FLOAT_EQ(Players()[0]->volume, 1.0f); // already playing: untouched
    // Late enough to pass the interval and early enough for the first play to be running, so a
    // second player is needed.
    At(0.2f);
    sound->PlaySoundOneShot(&pop, {});
    EXPECT_FLOAT_EQ(Players()[1]->volume, 0.3f);

    master->gameEvent->onChangeBGMVolume.Invoke(0.5f);
    master->gameEvent->onChangeAmbientSoundVolume.Invoke(0.25f);
    EXPECT_FLOAT_EQ(bgm->volume, 0.5f);
    EXPECT_FLOAT_EQ(sound->bgmSoundVolume, 0.5f);
    EXPECT_FLOAT_EQ(ambient->volume, 0.25f);
    EXPECT_FLOAT_EQ(sound->ambientSoundVolume, 0.25f);
    // The effect volume is set on the players, and the shared model keeps its own value.
    EXPECT_FLOAT_EQ(model->volume, 1.0f);
}
