/*
 * Drives the carrying system through engine frames and checks a carrier's round: walk to the get
 * stock, load, carry, hand over, turn back. The fixture builds the post, both stocks and the event
 * recorders; tests lay piles, put carriers in slots through game events, then step fixed-length
 * frames until a state or count is reached. Entry i of the post's working spots and entry i of
 * carryingDatas belong to the same carrier, and results are read from that record, the recorded
 * events and the transforms. Build() must run before the helpers that make piles and carriers,
 * because they use its scene and master.
 */
#include "production/MaterialCarryingSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/Engine.h"
#include "platform/EngineTypes.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "runtime/GameMainUpdater.h"
#include "runtime/MasterSystem.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using Tamsel::Entity;
using Tamsel::EntityComponent;

namespace {

constexpr float dt = 1.0f / 32.0f; // exact in binary: a 0.1 s tick comes every fourth frame
constexpr int groundLayer = 10;
constexpr int obstacleLayer = 13;

// Owns nothing: the component belongs to its entity and the transform to its scene object, so a
// Carrier can be copied freely while the scene lives.
struct Carrier {
    CharacterComponent* ch = nullptr;
    platform::Transform* transform = nullptr;
};

// A running scene with navigation: a 24 x 24 ground, a carrying post with the one slot and record
// the world restorer gives it, a get stock and a give stock. The only system is the carrying one,
// driven by the engine's frames through the game's updater, so agents step in frame order.
class Carrying : public ::testing::Test {
protected:
    platform::Engine engine;
    // Owned by the engine. It stays null until Build() sets it, like the pointers to parts of the
    // level further down.
    platform::Scene* scene = nullptr;
    ResourcesData resources;
    platform::AnimatorController controller;
    GameStat stat;
    std::unique_ptr<Tamsel::MasterSystem> master;
    // Points at the system master owns, so it must not be used once master is reset.
    MaterialCarryingSystem* carrying = nullptr;

    WorkSpotComponent* post = nullptr;
    MaterialCarryingComponent* mc = nullptr;
    StockSpotComponent* getStock = nullptr;
    StockSpotComponent* giveStock = nullptr;
    WorkSpotComponent* plainSpot = nullptr;

    // Filled by the handlers Build() subscribes, in the order the events fire, so tests can check
    // order as well as number. They keep growing through a test unless it clears them.
    std::vector<Entity*> removed;
    std::vector<std::pair<Entity*, MaterialComponent*>> given;
    std::vector<std::pair<Entity*, MaterialType>> vacant;

    // The clock and the random seed are global, so both are reset here to give each test the same
    // start whatever ran before it.
    void SetUp() override {
        InitGameTypeNumbers();
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        platform::Layers::SetName(groundLayer, "Ground");
        platform::Layers::SetName(obstacleLayer, "Obstacle");
        platform::Time::Reset();
        platform::Random::InitState(7);
        // A straight line from (0, 0) to (1, 1) makes eased progress equal elapsed progress: half
        // the time gives half the way.
        resources.easeInOut = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        stat.resourceData = &resources;

        // Tests read the Speed parameter and the state names back by hash, so the strings here
        // must match the ones hashed by Definition and MaterialCarryingSystem.
        controller.parameters.push_back({"Speed", platform::AnimatorParameterKind::Float, 0.0f});
        platform::AnimatorLayer& layer = controller.layers.emplace_back();
        for (const char* name : {"Idle", "Walk", "Carry"}) {
            platform::AnimatorState& state = layer.states.emplace_back();
            state.name = name;
            state.loop = true;
        }
        platform::InstallNavigation(engine);
    }

    // Layer names are static state that outlives the fixture, so the two set in SetUp() are
    // undone. The master goes first, while the engine and the scene it was given still exist.
    void TearDown() override {
        master.reset();
        platform::Layers::ResetToDefaults();
    }

    static platform::SceneObject* Box(platform::Scene& s, int layer, glm::vec3 position, glm::vec3 size) {
        platform::SceneObject* o = s.CreateObject("Box");
        o->layer = layer;
        o->transform.localPosition = position;
        o->AddBehaviour<platform::BoxCollider>()->size = size;
        return o;
    }

    // The entity component owns the new component; the returned pointer only borrows it. Callers
    // add their components before calling ToEntity().
    template <class T>
    static T* Add(EntityComponent* ec) {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        ec->components.push_back(std::move(owned));
        return raw;
    }

    static EntityComponent* MakeEntity(platform::Scene& s, const char* name, glm::vec3 position) {
        platform::SceneObject* o = s.CreateObject(name);
        o->transform.localPosition = position;
        return o->AddBehaviour<EntityComponent>();
    }

    // The level: stocks at `getAt` and `giveAt`, the post between them. `obstacle` adds a wall.
    void Build(glm::vec3 getAt = {0.0f, 0.0f, -1.0f}, glm::vec3 giveAt = {0.0f, 0.0f, 8.0f},
               bool obstacle = false) {
        // The scene is filled while this function still owns it. The master, the handlers and the
        // updater need it in its final place, so they follow after the engine has taken it over.
        auto s = std::make_unique<platform::Scene>("carrying", true);
        // Centred at y = -0.05 and 0.1 thick, the ground has its top at y = 0, the height carriers
        // are placed at. It reaches 12 units from the origin along x and z.
        Box(*s, groundLayer, {0.0f, -0.05f, 0.0f}, {24.0f, 0.1f, 24.0f});
        // The wall stands halfway between the stocks, covers x from -4 to 4 and is 0.4 thick, so a
        // carrier going straight from one stock to the other would run into it.
        if (obstacle) Box(*s, obstacleLayer, {0.0f, 0.5f, 0.5f * (getAt.z + giveAt.z)}, {8.0f, 1.0f, 0.4f});

        EntityComponent* getEc = MakeEntity(*s, "GetStock", getAt);
        getStock = Add<StockSpotComponent>(getEc);
        EntityComponent* giveEc = MakeEntity(*s, "GiveStock", giveAt);
        giveStock = Add<StockSpotComponent>(giveEc);
        getStock->stockRoot = &getEc->gameObject->transform;
        giveStock->stockRoot = &giveEc->gameObject->transform;
        for (StockSpotComponent* stock : {getStock, giveStock})
            stock->maxLength = stock->maxWidth = 2;

        // With the default stock positions this is (0, 0, 3.5).
        EntityComponent* postEc = MakeEntity(*s, "Post", 0.5f * (getAt + giveAt));
        post = Add<WorkSpotComponent>(postEc);
        mc = Add<MaterialCarryingComponent>(postEc);
        mc->startSpot = &postEc->gameObject->transform;
        mc->targetGetSpot = getEc;
        mc->targetGiveSpot = giveEc;
        // As the world restorer leaves a post: one slot at the start spot, one record.
        post->characterWorkingSpots.push_back({mc->startSpot, nullptr, false});
        // Slots and records are matched by index, so both lists must keep the same length.
        mc->carryingDatas.emplace_back();

        EntityComponent* plainEc = MakeEntity(*s, "Plain", {5.0f, 0.0f, 0.0f});
        // A work spot without a MaterialCarryingComponent, used to check that the system leaves
        // such spots alone.
        plainSpot = Add<WorkSpotComponent>(plainEc);
        plainSpot->characterWorkingSpots.push_back({&plainEc->gameObject->transform, nullptr, false});

        scene = &engine.SetScene(std::move(s));

        std::vector<std::unique_ptr<Tamsel::AGameSystem>> systems;
        systems.push_back(std::make_unique<MaterialCarryingSystem>());
        master = std::make_unique<Tamsel::MasterSystem>(&stat, std::move(systems), scene);
        // The cast holds because the list handed to the master has one entry, the carrying system.
        carrying = static_cast<MaterialCarryingSystem*>(master->systems[0].get());
        // The event object belongs to the master, so the recorders can be subscribed only after it
        // is built; they are in place before the entities are announced.
        Tamsel::GameEvent& e = *master->gameEvent;
        e.onRemovedEntity += [this](Entity* entity) { removed.push_back(entity); };
        e.onSpawnMaterial += [this](Entity* stock, MaterialComponent* m) { given.push_back({stock, m}); };
        e.onVacantStock += [this](Entity* stock, MaterialType type) { vacant.push_back({stock, type}); };
        // Announced only now that their components and references are complete, and before
        // OnLoaded().
        for (EntityComponent* ec : {getEc, giveEc, postEc, plainEc})
            e.onSpawnedEntity.Invoke(ec->ToEntity());
        master->OnLoaded();
        // Created last, so no frame reaches the master before it has been loaded.
        scene->CreateObject("Updater")->AddBehaviour<Tamsel::GameMainUpdater>()->masterSystem = master.get();
    }

    // Settled materials on a pile of the stock, made as entities of their own.
    std::vector<MaterialComponent*> Pile(StockSpotComponent* stock, MaterialType type, int count) {
        // Each call appends a new pile, even for a type the stock already has. Index 0 is the
        // bottom and the last entry the top, 0.3 apart, and a count of 0 leaves an empty pile. The
        // returned vector is a copy, so it still shows the original order after the system has
        // taken materials away.
        StockSpotPerMaterialType& pile = stock->stockSpots.emplace_back();
        pile.materialType = type;
        pile.stockRoot = stock->stockRoot;
        for (int i = 0; i < count; ++i) {
            EntityComponent* ec =
                MakeEntity(*scene, "Material", stock->stockRoot->GetPosition() + glm::vec3(0, 0.3f * i, 0));
            MaterialComponent* m = Add<MaterialComponent>(ec);
            m->materialType = type;
            ec->ToEntity();
            pile.materials.push_back(m);
        }
        return pile.materials;
    }

    // stockNumber is the size of a full load. The carrier is only built here; it joins a post
    // through PutDown().
    Carrier MakeCarrier(glm::vec3 position, int stockNumber = 3) {
        EntityComponent* ec = MakeEntity(*scene, "Carrier", position);
        ec->gameObject->layer = 8;
        CharacterComponent* ch = Add<CharacterComponent>(ec);
        ch->stockNumber = stockNumber;
        // These two values give the numbers the tests expect: the agent moves at 2.0 + 0.5 = 2.5,
        // and the animator's Speed is 1 + 0.5 = 1.5.
        ch->currentSpeed = 2.0f;
        ch->additionalSpeed = 0.5f;
        platform::SceneObject* stack = scene->CreateObject("Stack", &ec->gameObject->transform);
        stack->transform.localPosition = {0.0f, 1.0f, -0.3f};
        ch->itemStockRoot = &stack->transform;
        ch->agent = ec->gameObject->AddBehaviour<platform::NavAgent>();
        // Starts disabled, so that finding it enabled later shows that the system has taken the
        // carrier on.
        ch->agent->SetEnabled(false);
        ch->animator = ec->gameObject->AddBehaviour<platform::Animator>();
        ch->animator->controller = &controller;
        ec->ToEntity();
        return {ch, &ec->gameObject->transform};
    }

    // Puts the carrier down in the post's first free slot, as the character system does.
    CharacterWorkingSpot* PutDown(Carrier c, WorkSpotComponent* ws = nullptr) {
        // The spot must have a slot without a character. Posts qualify because the system adds a
        // free slot for each carrier put down.
        if (!ws) ws = post;
        auto slot = std::find_if(ws->characterWorkingSpots.begin(), ws->characterWorkingSpots.end(),
                                 [](const CharacterWorkingSpot& s) { return !s.character; });
        // The helper only chooses the slot. Filling it and setting currentWorkSpot is left to the
        // system's answer to the event, which is what the tests examine.
        master->gameEvent->onStartWorking.Invoke(c.ch, ws, &*slot);
        return &*slot;
    }

    // The step is the same each time, so 32 frames make one second.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.Frame(dt);
    }
    // Frames until the slot's state is `state`; false if it never came.
    bool FramesUntil(size_t slot, CarryState state, int limit = 2000) {
        // The state is tested before each frame, so no frame runs if it is already there, and once
        // more after the loop to count the last frame. The default limit of 2000 frames is 62.5 s.
        for (int i = 0; i < limit; ++i) {
            if (mc->carryingDatas[slot].carryState == state) return true;
            Frames(1);
        }
        return mc->carryingDatas[slot].carryState == state;
    }

    int PlayingHash(const Carrier& c) const { return c.ch->animator->GetCurrentStateInfo(0).shortNameHash; }
};

TEST_F(Carrying, ACarrierWithStockNumberThreeLeavesAfterThreeTicksWithAStackOfThree) {
    Build();
    std::vector<MaterialComponent*> wood = Pile(getStock, MaterialType::wood, 5);
    // The distance to the get stock at (0, 0, -1) is about 0.71, so loading can begin without a
    // walk.
    Carrier c = MakeCarrier({0.5f, 0.0f, -0.5f}, 3);
    PutDown(c);
    EXPECT_TRUE(c.ch->agent->enabled);
    EXPECT_EQ(c.ch->currentWorkSpot, post);
    EXPECT_EQ(c.ch->animator->GetFloat(Definition::speedHash), 1.5f);

    Frames(1); // within 2 units of the get stock already: it starts loading
    ASSERT_EQ(mc->carryingDatas[0].carryState, CarryState::GetMaterial);
    EXPECT_EQ(PlayingHash(c), MaterialCarryingSystem::carryHash);
    // Speed 0 holds the Carry pose still while the carrier stands loading.
    EXPECT_EQ(c.ch->animator->GetFloat(Definition::speedHash), 0.0f);

    // Three frames add up to 0.09375 s and four to 0.125 s, so a tick needs four. The clock
    // restarts from zero at each tick, which puts the ticks at frames 4, 8 and 12 after arrival.
    // Carrying the remainder over would already give a third tick by frame 10.
    Frames(11); // two ticks
    EXPECT_EQ(mc->carryingDatas[0].getMaterials.size(), 2u);
    EXPECT_EQ(mc->carryingDatas[0].carryState, CarryState::GetMaterial);
    Frames(1); // the third tick, 0.375 s after arriving
    // The reference stays good for the rest of the test because no further carrier is put down, so
    // the record list does not grow.
    const CarryingData& d = mc->carryingDatas[0];
    ASSERT_EQ(d.carryState, CarryState::Carry);
    // The top of the pile first.
    EXPECT_EQ(d.getMaterials, (std::vector<MaterialComponent*>{wood[4], wood[3], wood[2]}));
    EXPECT_EQ(getStock->stockSpots[0].materials, (std::vector<MaterialComponent*>{wood[0], wood[1]}));
    ASSERT_EQ(vacant.size(), 3u); // every pick leaves the pile below capacity
    EXPECT_EQ(vacant[0].first, getStock->owner);
    EXPECT_EQ(PlayingHash(c), MaterialCarryingSystem::carryHash);
    EXPECT_EQ(c.ch->animator->GetFloat(Definition::speedHash), 1.5f);
    EXPECT_EQ(c.ch->agent->speed, 2.5f);
    const glm::vec3 give = giveStock->stockRoot->GetPosition();
    // The walk ends at a point near the stock, not at its centre: with the give stock at (0, 0,
    // 8), x lies within -0.5 to 0.5 and z within 7 to 8.
    EXPECT_LE(std::abs(d.targetPos.x - give.x), 0.5f);
    EXPECT_TRUE(d.targetPos.z <= give.z && d.targetPos.z >= give.z - 1.0f);

    // 36 frames are 1.125 s. At 2.5 units per second that is at most about 2.8 units of a way of
    // more than 6, so the state must still be Carry.
    Frames(36); // past the one-second settling, still on the way
    ASSERT_EQ(mc->carryingDatas[0].carryState, CarryState::Carry);
    // Loaded materials hang under the carrier's stack root in loading order, 0.2 apart: heights 0,
    // 0.2 and 0.4 for three.
    for (size_t k = 0; k < 3; ++k) {
        platform::Transform* t = d.getMaterials[k]->owner->transform;
        EXPECT_EQ(t->parent, c.ch->itemStockRoot);
        EXPECT_NEAR(t->localPosition.x, 0.0f, 1e-4f);
        EXPECT_NEAR(t->localPosition.y, 0.2f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_NEAR(t->localPosition.z, 0.0f, 1e-4f);
    }
}

TEST_F(Carrying, APostKeepsOneFreeSlotForEachCarrierPutOnItAndOtherSpotsAreLeftAlone) {
    Build();
    // Taking the single slot makes the system append a second one, with a record at the same
    // index.
    PutDown(MakeCarrier({0.0f, 0.0f, 0.0f}));
    ASSERT_EQ(post->characterWorkingSpots.size(), 2u);
    EXPECT_EQ(mc->carryingDatas.size(), 2u);
    EXPECT_EQ(post->characterWorkingSpots[1].spotTransform, mc->startSpot);
    EXPECT_EQ(post->characterWorkingSpots[1].character, nullptr);
    // A fresh record begins with Return, so a new carrier first heads for the get stock.
    EXPECT_EQ(mc->carryingDatas[1].carryState, CarryState::Return);

    // This one goes into slot 1, the free slot left by the first carrier, and a third slot
    // appears.
    PutDown(MakeCarrier({1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(post->characterWorkingSpots.size(), 3u);
    EXPECT_EQ(mc->carryingDatas.size(), 3u);

    // The plain spot gains no slot, and the worker's agent and currentWorkSpot stay as
    // MakeCarrier() left them.
    Carrier worker = MakeCarrier({5.0f, 0.0f, 0.0f});
    PutDown(worker, plainSpot);
    EXPECT_EQ(plainSpot->characterWorkingSpots.size(), 1u);
    EXPECT_EQ(worker.ch->currentWorkSpot, nullptr);
    EXPECT_FALSE(worker.ch->agent->enabled);
}

TEST_F(Carrying, APickedUpCarrierLosesItsLoadAndAMergedOneKeepsIt) {
    Build();
    Pile(getStock, MaterialType::wood, 8);
    Carrier picked = MakeCarrier({0.5f, 0.0f, -0.5f}, 3);
    CharacterWorkingSpot* slot = PutDown(picked);
    ASSERT_TRUE(FramesUntil(0, CarryState::Carry));
    // Copied, because the record's own list is emptied when the carrier is picked up.
    const std::vector<MaterialComponent*> load = mc->carryingDatas[0].getMaterials;
    // A value other than zero lets the check below tell a reset counter from one that was never
    // touched.
    for (MaterialComponent* m : load)
        m->moveTimeCount = 0.7f;

    master->gameEvent->onFinishWorking.Invoke(picked.ch, post, slot);
    ASSERT_EQ(removed.size(), 3u);
    // The load is dropped from the last material taken back to the first.
    EXPECT_EQ(removed, (std::vector<Entity*>{load[2]->owner, load[1]->owner, load[0]->owner}));
    for (MaterialComponent* m : load) {
        EXPECT_EQ(m->owner->transform->parent, nullptr);
        EXPECT_EQ(m->moveTimeCount, 0.0f);
    }
    EXPECT_TRUE(mc->carryingDatas[0].getMaterials.empty());
    EXPECT_EQ(mc->carryingDatas[0].carryState, CarryState::Carry); // kept for the next carrier
    EXPECT_EQ(slot->character, nullptr);
    EXPECT_FALSE(picked.ch->agent->enabled);
    EXPECT_EQ(picked.ch->agent->PathStatus(), platform::NavMeshPathStatus::PathInvalid);

    // A new carrier in the slot, merged over while it carries two of four.
    Carrier old = MakeCarrier({0.5f, 0.0f, -0.5f}, 4);
    slot = PutDown(old);
    // Slot 0 is free again and comes before slot 1 in the search, so the new carrier inherits the
    // record with its kept state.
    ASSERT_EQ(slot, &post->characterWorkingSpots[0]);
    ASSERT_TRUE(FramesUntil(0, CarryState::GetMaterial));
    while (mc->carryingDatas[0].getMaterials.size() < 2)
        Frames(1);
    // Four frames bring one more tick, so the merge happens with three of four loaded and one
    // still to fetch.
    Frames(4);
    ASSERT_EQ(mc->carryingDatas[0].getMaterials.size(), 3u);
    std::vector<MaterialComponent*> kept = mc->carryingDatas[0].getMaterials;
    // Places are noted as they are at this moment, since a material may still be moving to its
    // spot in the stack. The merge must carry them over unchanged.
    std::vector<glm::vec3> places;
    for (MaterialComponent* m : kept)
        places.push_back(m->owner->transform->localPosition);
    // A destination unlike either stock's position shows that the merged carrier takes over the
    // old one's path target.
    old.ch->agent->SetDestination({2.0f, 0.0f, 3.0f});

    Carrier merged = MakeCarrier({0.6f, 0.0f, -0.4f}, 4);
    // The three removals of the earlier pick-up are cleared, so an empty list means that the merge
    // removed nothing.
    removed.clear();
    master->gameEvent->onAlternateWorking.Invoke(merged.ch, old.ch, post, slot);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(slot->character, merged.ch);
    EXPECT_EQ(mc->carryingDatas[0].getMaterials, kept);
    for (size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(kept[k]->owner->transform->parent, merged.ch->itemStockRoot);
        EXPECT_EQ(kept[k]->owner->transform->localPosition, places[k]);
    }
    EXPECT_TRUE(merged.ch->agent->enabled);
    EXPECT_EQ(merged.ch->agent->GetDestination(), glm::vec3(2.0f, 0.0f, 3.0f));
    EXPECT_EQ(merged.transform->parent, slot->spotTransform);
    // Checked before another frame runs: the merge itself starts Walk, even though the record is
    // in the middle of loading.
    EXPECT_EQ(PlayingHash(merged), MaterialCarryingSystem::walkHash);
    EXPECT_EQ(merged.ch->currentWorkSpot, post);
    EXPECT_EQ(old.ch->currentWorkSpot, nullptr);
    EXPECT_FALSE(old.ch->agent->enabled);

    // It goes on loading where the old one stopped.
    ASSERT_TRUE(FramesUntil(0, CarryState::Carry));
    // One material is added behind the three that were handed over, whose order does not change.
    EXPECT_EQ(mc->carryingDatas[0].getMaterials.size(), 4u);
    EXPECT_EQ(std::vector<MaterialComponent*>(mc->carryingDatas[0].getMaterials.begin(),
                                              mc->carryingDatas[0].getMaterials.begin() + 3),
              kept);
}

TEST_F(Carrying, LoadingPicksAPileAtRandomEachTickAndTakesItsTop) {
    Build();
    Pile(getStock, MaterialType::mining, 0); // empty piles are never chosen
    std::vector<MaterialComponent*> wood = Pile(getStock, MaterialType::wood, 6);
    std::vector<MaterialComponent*> rock = Pile(getStock, MaterialType::rock, 6);
    // A load of 8 is more than the 6 in either pile, so at least 2 must come from each. Both piles
    // are therefore used whatever the random sequence is.
    Carrier c = MakeCarrier({0.5f, 0.0f, -0.5f}, 8);
    PutDown(c);
    ASSERT_TRUE(FramesUntil(0, CarryState::Carry));

    const std::vector<MaterialComponent*>& load = mc->carryingDatas[0].getMaterials;
    std::vector<MaterialComponent*> woodTaken, rockTaken;
    for (MaterialComponent* m : load)
        (m->materialType == MaterialType::wood ? woodTaken : rockTaken).push_back(m);
    EXPECT_FALSE(woodTaken.empty());
    EXPECT_FALSE(rockTaken.empty());
    // Each pile gave from its top down.
    EXPECT_EQ(woodTaken, std::vector<MaterialComponent*>(wood.rbegin(), wood.rbegin() + woodTaken.size()));
    // The reversed pile is the expected order: for rock, entry 5 first, then 4, and so on for as
    // many as were taken.
    EXPECT_EQ(rockTaken, std::vector<MaterialComponent*>(rock.rbegin(), rock.rbegin() + rockTaken.size()));
    ASSERT_EQ(vacant.size(), 8u);
    // One vacancy is reported per pick, with the type of the pile it came from, in loading order.
    for (size_t k = 0; k < load.size(); ++k)
        EXPECT_EQ(vacant[k].second, load[k]->materialType);
    // The list of non-empty piles keeps its storage between ticks; it had to hold two entries
    // while wood and rock both had materials.
    EXPECT_GE(carrying->existMaterialSpot.capacity(), 2u);
}

TEST_F(Carrying, OnlyTheLowerSlotHandsOverInAFrameAndAFullStockKeepsCarriersWaiting) {
    Build({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
    Pile(giveStock, MaterialType::wood, 0);
    Pile(giveStock, MaterialType::rock, 0);
    // The limit applies to each pile, so two materials fill one.
    giveStock->maxNumbers = 2;
    // Pile() serves here only to make materials. The give stock's wood pile is set directly, and
    // the empty rock pile is then the one with room.
    giveStock->stockSpots[0].materials = Pile(getStock, MaterialType::wood, 2); // the wood pile is full
    Carrier a = MakeCarrier({0.5f, 0.0f, 0.5f});
    Carrier b = MakeCarrier({-0.5f, 0.0f, 0.5f});
    PutDown(a);
    PutDown(b);
    // Both stand at the give stock with two wood each.
    for (size_t i = 0; i < 2; ++i) {
        CarryingData& d = mc->carryingDatas[i];
        d.carryState = CarryState::GiveMaterial;
        d.getMaterials = Pile(getStock, MaterialType::wood, 2);
    }

    auto handedIn = [&](int frames) {
        given.clear();
        Frames(frames);
        return given;
    };
    // Three frames are 0.09375 s, just short of a tick.
    EXPECT_TRUE(handedIn(3).empty());
    auto first = handedIn(1); // the tick of both: only slot 0 hands over
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].first, giveStock->owner);
    EXPECT_EQ(mc->carryingDatas[0].getMaterials.size(), 1u);
    EXPECT_EQ(first[0].second->owner->transform->parent, nullptr);
    auto second = handedIn(1); // slot 1's clock waited a frame
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(mc->carryingDatas[1].getMaterials.size(), 1u);

    // A wood load still goes in while only the rock pile has room; with no room anywhere, nothing.
    giveStock->stockSpots[1].materials = Pile(getStock, MaterialType::rock, 2);
    // Twelve frames would be enough for three ticks, so an empty result shows that the full stock
    // holds the load back.
    EXPECT_TRUE(handedIn(12).empty());
    EXPECT_EQ(mc->carryingDatas[0].carryState, CarryState::GiveMaterial);
    EXPECT_EQ(mc->carryingDatas[0].getMaterials.size(), 1u);

    // Room again: the last material goes, and a tick later the carrier turns back.
    giveStock->stockSpots[1].materials.clear();
    handedIn(4);
    EXPECT_TRUE(mc->carryingDatas[0].getMaterials.empty());
    // Handing over the last material does not end the state; the change to Return comes with a
    // later tick that finds the load empty.
    EXPECT_EQ(mc->carryingDatas[0].carryState, CarryState::GiveMaterial);
    ASSERT_TRUE(FramesUntil(0, CarryState::Return, 8));
    EXPECT_EQ(PlayingHash(a), MaterialCarryingSystem::walkHash);
}

TEST_F(Carrying, ACarrierOffTheMeshStandsWithItsClocksAndStateKept) {
    Build();
    Pile(getStock, MaterialType::wood, 4);
    Carrier c = MakeCarrier({0.5f, 0.0f, -0.5f});
    PutDown(c);
    // Put straight into loading with wood at hand, so only the position can keep the carrier from
    // filling up.
    mc->carryingDatas[0].carryState = CarryState::GetMaterial;
    c.transform->SetPosition({40.0f, 0.0f, 0.0f}); // dropped beyond the ground
    // 20 frames are 0.625 s, time for five ticks on the ground. The clock still reads 0 because it
    // does not run off the mesh.
    Frames(20);
    EXPECT_EQ(mc->carryingDatas[0].carryState, CarryState::GetMaterial);
    EXPECT_EQ(mc->carryingDatas[0].timeCount, 0.0f);
    EXPECT_TRUE(mc->carryingDatas[0].getMaterials.empty());
}

TEST_F(Carrying, ACarrierWalksItsRoundBetweenTwoStocksAroundAWall) {
    Build({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}, true);
    Pile(getStock, MaterialType::wood, 6);
    Pile(giveStock, MaterialType::wood, 0);
    // Three units from the get stock, beyond the 2 units at which loading begins, so the round
    // starts with a walk.
    Carrier c = MakeCarrier({0.0f, 0.0f, -2.0f}, 3);
    PutDown(c);

    bool crossed = false;
    float widest = 0.0f;
    int frames = 0;
    // Ends when the whole load of three has been handed over; 3000 frames, or 93.75 s, stop a
    // carrier that never arrives.
    for (; frames < 3000 && given.size() < 3; ++frames) {
        Frames(1);
        const glm::vec3 p = c.transform->GetPosition();
        widest = std::max(widest, std::abs(p.x));
        // The band is 0.8 deep, twice the wall's thickness. At 2.5 units per second a frame moves
        // the carrier about 0.08, so it cannot step across the band between two samples.
        crossed |= std::abs(p.x) < 4.0f && std::abs(p.z) < 0.4f;
    }
    ASSERT_EQ(given.size(), 3u) << "after " << frames << " frames";
    EXPECT_FALSE(crossed);
    // The wall ends at x = -4 and 4, so the way round has to pass beyond one of them.
    EXPECT_GT(widest, 4.0f);
    const glm::vec3 give = giveStock->stockRoot->GetPosition();
    EXPECT_LE(glm::distance(c.transform->GetPosition(), give), 2.0f);

    // And back for more.
    ASSERT_TRUE(FramesUntil(0, CarryState::GetMaterial, 3000));
    EXPECT_LE(glm::distance(c.transform->GetPosition(), getStock->stockRoot->GetPosition()), 2.0f);
}

} // namespace
