/*
 * Exercises MasterSystem from wiring to teardown by giving it probe systems that write each call
 * they receive into a shared log. Construction hands the systems their services and calls
 * SetupEvents, OnLoaded follows on request, and OnUpdate runs the pre-update, update and
 * post-update phases. Destructor tells the systems, destroys them and only then lets go of the
 * services. Tests clear the log before the step they look at, so the expected list holds that
 * step's calls alone. The last tests cover the frame updater, default spawning and the layer
 * numbers.
 */
#include "runtime/MasterSystem.h"
#include "characters/CharacterComponent.h"
#include "characters/CharacterGroup.h"
#include "core/EntityComponent.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"
#include "runtime/GameMainUpdater.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Tamsel;

namespace {

using Log = std::vector<std::string>;

// A system that records what the master system does to it.
class Probe : public AGameSystem {
public:
    Log* log;
    std::string name;
    bool servicesAtSetup = false;
    Probe(Log* l, std::string n) : log(l), name(std::move(n)) {}

    void SetupEvents() override {
        // Read as the first act of SetupEvents, so it is true only if the five services were set
        // before the call.
        servicesAtSetup = masterSystem && gameEvent && gameFunction && entityManager && gameStat;
        log->push_back(name + ".setup");
        // The handler captures this, so the probe has to live as long as the event can still be
        // raised. The logged count shows whether the entity manager has already taken in the new
        // entity.
        gameEvent->onSpawnedEntity += [this](Entity*) {
            log->push_back(name +
                           ".spawned:" + std::to_string(entityManager->GetEntityNumbers<CharacterGroup>()));
        };
    }
    void OnLoaded() override { log->push_back(name + ".loaded"); }
    void OnDestroy() override { log->push_back(name + ".destroy"); }
};

class UpdateProbe : public Probe, public IUpdateSystem {
public:
    using Probe::Probe;
    // std::to_string writes six decimals and the first four characters are kept, so 0.25 is logged
    // as "0.25" while 0.125 is cut to "0.12".
    void OnUpdate(float dt) override { log->push_back(name + ".update:" + std::to_string(dt).substr(0, 4)); }
};

// Wants `steps` steps per frame in both long phases.
class LongProbe : public Probe, public IPreUpdateSystem, public IPostUpdateSystem {
public:
    int steps;
    // One counter serves both phases, which works because each phase refills it when it starts and
    // they never overlap.
    int left = 0;
    LongProbe(Log* l, std::string n, int s) : Probe(l, std::move(n)), steps(s) {}
    void StartPreUpdate() override {
        log->push_back(name + ".startPre");
        left = steps;
    }
    void OnPreUpdate(float) override {
        log->push_back(name + ".pre");
        --left;
    }
    // With steps at 0 this holds right after the start, so the phase ends without a single step.
    bool IsFinishedPreUpdate() override { return left <= 0; }
    void StarPostUpdate() override {
        log->push_back(name + ".startPost");
        left = steps;
    }
    void OnPostUpdate(float) override {
        log->push_back(name + ".post");
        --left;
    }
    bool IsFinishedPostUpdate() override { return left <= 0; }
};

// Notes, when it is destroyed, whether the hub and the chunks it was given still stand.
class LastWordsProbe : public Probe {
public:
    using Probe::Probe;
    // Reads the master's services while being destroyed, so it depends on the systems going before
    // the entity manager and its groups.
    ~LastWordsProbe() override {
        log->push_back(name + ".gone:" + (masterSystem->gameEvent ? "hub:" : "no hub:") +
                       std::to_string(masterSystem->entityManager->GetEntityNumbers<CharacterGroup>()));
    }
};

using support::SystemList;

class MasterSystemTest : public support::LevelFixture {
protected:
    Log log;

    // Adds an entity that CharacterGroup counts, which is the number the probes write into the
    // log.
    Entity* Character() { return AddEntity("worker", std::make_unique<CharacterComponent>()); }
};

} // namespace

TEST_F(MasterSystemTest, WiresSystemsInOrderAndHandlersFollowSubscriptionOrder) {
    Build(SystemList(std::make_unique<Probe>(&log, "s0"), std::make_unique<UpdateProbe>(&log, "s1")));
    auto* s0 = static_cast<Probe*>(master->systems[0].get());
    EXPECT_TRUE(s0->servicesAtSetup);
    EXPECT_EQ(s0->masterSystem, master.get());
    EXPECT_EQ(s0->gameStat, &stat);
    EXPECT_EQ(s0->entityManager, master->entityManager.get());
    // Both systems count as systems, but only the one that implements IUpdateSystem enters the
    // update list, and neither has a long phase.
    EXPECT_EQ(master->systemsCount, 2);
    EXPECT_EQ(master->updateSystemCount, 1);
    EXPECT_EQ(master->longPreUpdateNumbers, 0);
    EXPECT_EQ(log, (Log{"s0.setup", "s1.setup"}));

    // The entity manager runs first, then the systems, then whoever subscribed afterwards.
    master->gameEvent->onSpawnedEntity += [&](Entity*) { log.push_back("shell.spawned"); };
    log.clear();
    Character();
    EXPECT_EQ(log, (Log{"s0.spawned:1", "s1.spawned:1", "shell.spawned"}));

    log.clear();
    master->OnLoaded();
    EXPECT_EQ(log, (Log{"s0.loaded", "s1.loaded"}));
}

TEST_F(MasterSystemTest, AFrameRunsPreUpdateThenUpdateThenPostUpdate) {
    Build(SystemList(std::make_unique<LongProbe>(&log, "done", 0), std::make_unique<UpdateProbe>(&log, "u"),
                     std::make_unique<LongProbe>(&log, "twice", 2)));
    // Both LongProbes implement both long interfaces, so each list holds two. The plain
    // UpdateProbe appears in neither.
    EXPECT_EQ(master->longPreUpdateNumbers, 2);
    EXPECT_EQ(master->longUpdateNumbers, 2);
    log.clear();
    master->OnUpdate(0.25f);
    // Finished at once: started, never stepped.
    EXPECT_EQ(log, (Log{"done.startPre", "twice.startPre", "twice.pre", "twice.pre", "u.update:0.25",
                        "done.startPost", "twice.startPost", "twice.post", "twice.post"}));
}

TEST_F(MasterSystemTest, AddedSystemsUpdateFromTheNextFrameLastInOrder) {
    class Raiser : public UpdateProbe {
    public:
        using UpdateProbe::UpdateProbe;
        // Raises the event in the middle of the update phase and logs nothing, which is why "r" is
        // missing from the expected lists.
        void OnUpdate(float) override { gameEvent->onStartBoost.Invoke(); }
    };
    Build(SystemList(std::make_unique<UpdateProbe>(&log, "a"), std::make_unique<Raiser>(&log, "r")));
    // Added while the update phase runs: not updated in this frame. AddSystem wires nothing.
    master->gameEvent->onStartBoost += [&] {
        // The count guard lets the first raise add "b" and keeps the raise in the second frame
        // from adding another.
        if (master->systemsCount == 2) master->AddSystem(std::make_unique<UpdateProbe>(&log, "b"));
    };
    EXPECT_EQ(master->updateSystemCount, 2);

    log.clear();
    master->OnUpdate(0.5f);
    EXPECT_EQ(log, (Log{"a.update:0.50"}));
    EXPECT_EQ(master->systemsCount, 3);
    // The list has already grown to three, although "b" was not called: the running phase keeps to
    // the count it began with.
    EXPECT_EQ(master->updateSystemCount, 3);
    // An added system has no services until someone sets them. This one gets by because its
    // OnUpdate touches nothing but the log.
    EXPECT_EQ(master->systems[2]->gameEvent, nullptr);
    log.clear();
    master->OnUpdate(0.5f);
    EXPECT_EQ(log, (Log{"a.update:0.50", "b.update:0.50"}));
}

TEST_F(MasterSystemTest, RemovedSystemsStopUpdatingButTheirHandlersStaySafe) {
    Build(SystemList(std::make_unique<UpdateProbe>(&log, "a"), std::make_unique<UpdateProbe>(&log, "b")));
    AGameSystem* a = master->systems[0].get();

    Probe stranger(&log, "x");
    master->RemoveSystem(&stranger); // not present: nothing changes
    EXPECT_EQ(master->systemsCount, 2);
    EXPECT_EQ(master->updateSystems.size(), 2u);

    // The spawn handler of "a" still holds a pointer to it, so removal takes the system out of the
    // lists without destroying it.
    master->RemoveSystem(a);
    EXPECT_EQ(master->systemsCount, 1);
    EXPECT_EQ(master->updateSystemCount, 1);
    log.clear();
    master->OnUpdate(1.0f);
    EXPECT_EQ(log, (Log{"b.update:1.00"}));
    // Still subscribed, and still alive to handle it.
    log.clear();
    Character();
    EXPECT_EQ(log, (Log{"a.spawned:1", "b.spawned:1"}));
}

// A system may add or remove systems from its hooks; the loop that called it goes on over the
// systems it started with.
TEST_F(MasterSystemTest, HooksThatAddOrRemoveSystemsLeaveTheRunningLoopWhole) {
    class Reorganiser : public Probe {
    public:
        using Probe::Probe;
        void OnLoaded() override {
            Probe::OnLoaded();
            for (int i = 0; i < 32; ++i) // enough to move the list's storage
                masterSystem->AddSystem(std::make_unique<Probe>(log, "added"));
        }
        void OnDestroy() override {
            Probe::OnDestroy();
            // Index 1 is "next", which the running teardown loop has yet to reach.
            masterSystem->RemoveSystem(masterSystem->systems[1].get());
        }
    };
    Build(SystemList(std::make_unique<Reorganiser>(&log, "first"), std::make_unique<Probe>(&log, "next")));
    log.clear();
    master->OnLoaded();
    EXPECT_EQ(log, (Log{"first.loaded", "next.loaded"})); // AddSystem calls nothing on the new ones
    // The two original systems plus the 32 added ones.
    EXPECT_EQ(master->systemsCount, 34);

    log.clear();
    master->Destructor();
    // One line for each of the 34 systems, including the one removed on the way.
    ASSERT_EQ(log.size(), 34u);
    EXPECT_EQ(log[0], "first.destroy");
    EXPECT_EQ(log[1], "next.destroy"); // removed after the loop began: still told
    EXPECT_EQ(log[33], "added.destroy");
}

TEST_F(MasterSystemTest, TearDownTellsEverySystemThenDropsTheServices) {
    Build(SystemList(std::make_unique<Probe>(&log, "plain"), std::make_unique<UpdateProbe>(&log, "u"),
                     std::make_unique<LastWordsProbe>(&log, "last")));
    Character();
    log.clear();
    master->Destructor();
    // Every system is told first; the systems go before the chunks are emptied and the hub dropped.
    EXPECT_EQ(log, (Log{"plain.destroy", "u.destroy", "last.destroy", "last.gone:hub:1"}));
    EXPECT_TRUE(master->systems.empty());
    EXPECT_TRUE(master->updateSystems.empty());
    EXPECT_EQ(master->gameEvent, nullptr);
    EXPECT_EQ(master->gameFunction, nullptr);
    EXPECT_TRUE(master->entityManager->ChunkOf<CharacterGroup>().groups.empty());
}

TEST_F(MasterSystemTest, GoingOutOfScopeTearsDownInTheSameOrderOnce) {
    {
        MasterSystem local(&stat, SystemList(std::make_unique<Probe>(&log, "plain"),
                                             std::make_unique<LastWordsProbe>(&log, "last")));
        // Drops the setup lines, so that what remains comes from leaving the scope.
        log.clear();
    }
    EXPECT_EQ(log, (Log{"plain.destroy", "last.destroy", "last.gone:hub:0"}));

    log.clear();
    {
        MasterSystem local(&stat, SystemList(std::make_unique<Probe>(&log, "plain")));
        log.clear();
        local.Destructor();
        // Two explicit calls and the end of the scope ask for teardown three times, yet the probe
        // is told once.
        local.Destructor();
    }
    EXPECT_EQ(log, (Log{"plain.destroy"}));
}

TEST_F(MasterSystemTest, TheUpdaterForwardsTheFramesDeltaTime) {
    Build(SystemList(std::make_unique<UpdateProbe>(&log, "u")));
    auto* updater = scene.CreateObject("main")->AddBehaviour<GameMainUpdater>();
    updater->Update(); // not wired yet: nothing
    updater->masterSystem = master.get();
    platform::Time::deltaTime = 0.125f;
    log.clear();
    updater->Update();
    // The delta time is static and would otherwise carry over into later tests.
    platform::Time::Reset();
    EXPECT_EQ(log, (Log{"u.update:0.12"}));
}

TEST_F(MasterSystemTest, DefaultSpawnCopiesTheTemplateWithoutAnnouncingIt) {
    // The template lives in a scene of its own, so finding the copy in the fixture's scene shows
    // where spawning puts it.
    platform::Scene models("models");
    platform::SceneObject* model = models.CreateObject("worker");
    model->transform.localPosition = {1, 2, 3};
    auto* prefab = model->AddBehaviour<EntityComponent>();
    prefab->components.push_back(std::make_unique<CharacterComponent>());
    static_cast<CharacterComponent*>(prefab->components[0].get())->stockNumber = 4;

    Build({});
    Entity* first = master->gameFunction->onSpawnEntityFromPool(prefab);
    Entity* second = master->gameFunction->onSpawnEntityFromPool(prefab);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->gameObject->scene, &scene);
    EXPECT_EQ(first->transform->GetPosition(), glm::vec3(1, 2, 3));
    auto* worker = first->GetComponent<CharacterComponent>();
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(worker, prefab->components[0].get());
    EXPECT_EQ(worker->stockNumber, 4);
    EXPECT_EQ(worker->owner, first);
    // Copying does not raise onSpawnedEntity, so the groups stay empty until a caller announces
    // the entity.
    EXPECT_EQ(master->entityManager->GetEntityNumbers<CharacterGroup>(), 0);
    // The template itself is left as it was: only the copy's component receives an owner.
    EXPECT_EQ(prefab->owner, nullptr);

    platform::SceneObject* parent = scene.CreateObject("parent");
    parent->transform.localPosition = {10, 0, 0};
    platform::SceneObject* child = master->gameFunction->onSpawnGameObjectFromPool(model, &parent->transform);
    EXPECT_EQ(child->transform.parent, &parent->transform);
    // The copy keeps its local position (1, 2, 3) under a parent at (10, 0, 0), which adds up to
    // (11, 2, 3) in the world.
    EXPECT_EQ(child->transform.GetPosition(), glm::vec3(11, 2, 3)); // local values kept

    EXPECT_THROW(master->gameFunction->onSpawnEntityFromPool(nullptr), std::invalid_argument);
}

TEST(GameFunction, SpawningWithoutASceneOrARunningEngineIsAnError) {
    platform::Scene models("models");
    auto* prefab = models.CreateObject("worker")->AddBehaviour<EntityComponent>();
    // Built without a scene. The prefab is a real one, so the error comes from having nowhere to
    // put the copy.
    GameFunction nowhere;
    EXPECT_THROW(nowhere.DefaultSpawnEntity(prefab), std::logic_error);
}

TEST(Definition, LayersComeFromTheLayerTable) {
    platform::Layers::SetName(8, "Character");
    platform::Layers::SetName(9, "EffectCharacter");
    Definition::Init();
    // Init has already copied the numbers into Definition, so the shared layer table can be
    // restored before the checks.
    platform::Layers::ResetToDefaults();
    EXPECT_EQ(Definition::normalLayer, 8);
    EXPECT_EQ(Definition::effectLayer, 9);
}
