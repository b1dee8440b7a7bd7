/*
 * Checks the system that lets workers strike breakable objects to make materials, from taking a
 * slot to breaking, payment and regrowth. Tests build a spot, send the start, finish or merge
 * events, then advance a worker's animator, whose stroke event reaches the system through the
 * relay on the worker. Stroke counts and the regrowth clock live in the spot's element for that
 * slot, so they outlast the worker standing there. Stock events switch a spot between working and
 * waiting by stock and material type. A system must be started before spots and workers are used,
 * and animator time and system frames are advanced separately.
 */
#include "production/MaterialCreatingSystem.h"
#include "game/Definition.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "production/StockSpotSystem.h"

#include "ProductionFixture.h"

#include <glm/gtc/epsilon.hpp>

using namespace production_test;

namespace {

// Compares each component on its own, with a tolerance of 1e-4.
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped;
// 1 means equal.
bool Near(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

// Adds breakable objects, tools and hit effects to the shared production world. Index i stands for
// the same place in the work spot's slots, in materialCreatingElements and in Spot::slots.
class MaterialCreating : public ProductionWorld {
protected:
    struct Slot {
        BreakMaterial* object;
        platform::SceneObject* graphics[3]; // Normal, Middle, Large
        platform::Transform* tool;
    };
    struct Spot {
        WorkSpotComponent* ws;
        MaterialCreatingComponent* mc;
        std::vector<Slot> slots;
        // Points into the work spot's own list, as the events expect, so changes made by the
        // system are visible through it.
        CharacterWorkingSpot* slot(int i) { return &ws->characterWorkingSpots[size_t(i)]; }
    };
    EntityComponent* effectPrefab = nullptr;

    void SetUp() override {
        ProductionWorld::SetUp();
        // Goes through the kind table and fills the resource member each row names, so each kind
        // has a template of its own type.
        for (const MaterialKind& kind : materialKinds)
            resources.*kind.prefab = MakeMaterialPrefab(kind.type);
        // EffectsSpawned() recognises effects by this object name, so the two must stay the same.
        effectPrefab = templates.CreateObject("HitEffect")->AddBehaviour<EntityComponent>();
    }

    Spot MakeSpot(MaterialType type, StockSpotComponent* stock, int slots = 1,
                  glm::vec3 at = glm::vec3(0.0f)) {
        // A null stock gives a spot that feeds nothing, which keeps stock events out of tests
        // about strokes. The entity is announced at the end, once all its elements are in place.
        Spot spot;
        EntityComponent* ec = MakeWorkSpot("MakingSpot", 1, slots, &spot.ws);
        ec->gameObject->transform.localPosition = at;
        spot.mc = AddComponent<MaterialCreatingComponent>(ec);
        spot.mc->materialType = type;
        spot.mc->targetMaterialSpot = stock ? RefOf(stock) : nullptr;
        for (int i = 0; i < slots; ++i) {
            platform::SceneObject* o = scene.CreateObject("Tree", &ec->gameObject->transform);
            o->transform.localPosition = {float(i), 0.0f, 2.0f};
            auto* object = o->AddBehaviour<BreakMaterial>();
            object->animator = o->AddBehaviour<platform::Animator>();
            object->animator->controller = objectController.get();
            object->damageEffectPrefab = effectPrefab;
            object->damageEffectSpawnRoot = &scene.CreateObject("EffectRoot", &o->transform)->transform;
            // Raised by 1.5 so that the effect's place differs from the object's own position,
            // where the materials appear.
            object->damageEffectSpawnRoot->localPosition = {0.0f, 1.5f, 0.0f};
            Slot s{object, {}, &scene.CreateObject("Axe", &ec->gameObject->transform)->transform};
            // The three looks follow the BreakType values 0 to 2, so the index Shown() returns is
            // also the break type.
            for (int b = 0; b < 3; ++b) {
                s.graphics[b] = scene.CreateObject("Look" + std::to_string(b), &o->transform);
                object->graphics.push_back({BreakType(b), s.graphics[b]});
            }
            MaterialCreatingElement e;
            e.breakMaterial = object;
            e.toolRoot = s.tool;
            spot.mc->materialCreatingElements.push_back(e);
            spot.slots.push_back(s);
        }
        Announce(ec);
        return spot;
    }

    // Returns the index of the one visible look, -1 if none is visible, or 99 if several are, so
    // that two looks left on together cannot pass for a right answer.
    int Shown(const Slot& s) const {
        int shown = -1;
        for (int b = 0; b < 3; ++b)
            if (s.graphics[b]->ActiveSelf()) shown = shown == -1 ? b : 99;
        return shown;
    }
    // Counts over the whole spawned list, so tests clear it first when setting up may have added
    // entities.
    int MaterialsSpawned() const {
        int n = 0;
        for (Entity* e : spawned)
            if (e->GetComponent<MaterialComponent>()) ++n;
        return n;
    }
    int EffectsSpawned() const {
        int n = 0;
        for (Entity* e : spawned)
            if (e->gameObject->name == "HitEffect") ++n;
        return n;
    }
    void Frames(float seconds, std::vector<Worker*> workers = {}) {
        // Rounded to the nearest whole number of steps, so a small error in the division does not
        // lose a frame. Animators of the workers passed in advance by the same step after each
        // frame.
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) {
            Frame();
            for (Worker* w : workers)
                w->animator->Advance(dt);
        }
    }
};

TEST_F(MaterialCreating, AStartingWorkerTakesTheSlotTheToolAndTheWorkAnimationOfTheSpotsType) {
    Start<MaterialCreatingSystem>();
    Spot spot = MakeSpot(MaterialType::rock, nullptr, 2);
    Worker w = MakeWorker();
    // The start event replaces this with 1.0, while the additional speed goes to the animator as 1
    // + 1 = 2.
    w.ch->currentSpeed = 3.0f;
    w.ch->additionalSpeed = 1.0f;
    // Slot 1 is used, not slot 0, so that a mix-up of slot and tool indices would show.
    Events().onStartWorking.Invoke(w.ch, spot.ws, spot.slot(1));

    const MaterialCreatingSystem& system = System<MaterialCreatingSystem>();
    EXPECT_EQ(w.ch->currentSpeed, 1.0f);
    EXPECT_EQ(w.ch->currentWorkSpot, spot.ws);
    EXPECT_EQ(spot.slot(1)->character, w.ch);
    EXPECT_EQ(w.ch->owner->transform->parent, spot.slot(1)->spotTransform);
    EXPECT_EQ(w.State(), Hash("Pickaxe"));
    EXPECT_EQ(w.animator->GetFloat("Speed"), 2.0f);
    EXPECT_EQ(w.relay->entity, w.ch->owner);
    EXPECT_EQ(w.relay->InstalledBy(), &system);
    // Slot 1's own tool, not slot 0's.
    EXPECT_EQ(spot.slots[1].tool->parent, w.ch->itemGraspRoot);
    EXPECT_TRUE(Near(spot.slots[1].tool->localPosition, system.toolUsePosition));
    EXPECT_TRUE(Near(spot.slots[1].tool->localRotation, platform::Euler(0.0f, 0.0f, 30.0f)));
    EXPECT_NE(spot.slots[0].tool->parent, w.ch->itemGraspRoot);

    // Picked up: the tool goes back to the slot, the relay is silent, the slot is free.
    const glm::vec3 worldBefore = w.ch->owner->transform->GetPosition();
    Events().onFinishWorking.Invoke(w.ch, spot.ws, spot.slot(1));
    EXPECT_EQ(spot.slot(1)->character, nullptr);
    EXPECT_EQ(w.ch->owner->transform->parent, nullptr);
    EXPECT_TRUE(Near(w.ch->owner->transform->GetPosition(), worldBefore));
    // Finishing leaves currentWorkSpot set, whereas a merge clears it for the worker that was
    // replaced.
    EXPECT_EQ(w.ch->currentWorkSpot, spot.ws);
    EXPECT_EQ(w.relay->InstalledBy(), nullptr);
    EXPECT_EQ(spot.slots[1].tool->parent, spot.slot(1)->spotTransform);
    EXPECT_TRUE(Near(spot.slots[1].tool->localPosition, {0.396f, 0.0f, 0.436f}));
    EXPECT_TRUE(Near(spot.slots[1].tool->localRotation, platform::Euler(-90.0f, 180.0f, 0.0f)));
}

TEST_F(MaterialCreating, SixStrokesOfTheWorkAnimationDamageBreakAndPayOnce) {
    Start<MaterialCreatingSystem>();
    Spot spot = MakeSpot(MaterialType::wood, nullptr);
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, spot.ws, spot.slot(0));
    const MaterialCreatingElement& e = spot.mc->materialCreatingElements[0];
    const Slot& s = spot.slots[0];
    // Dropped so that the counts below cover only what the strokes make.
    spawned.clear();

    struct Row {
        int moveCount;
        const char* objectState;
        int graphic;
        int payments;
        const char* workerState;
    };
    // Each row is the state after one more stroke. The look changes at strokes 2 and 4; stroke 6
    // breaks the object, shows the first look again, pays and sets the worker cheering.
    const Row rows[] = {{1, "Damage", 0, 0, "WoodCut"}, {2, "Damage", 1, 0, "WoodCut"},
                        {3, "Damage", 1, 0, "WoodCut"}, {4, "Damage", 2, 0, "WoodCut"},
                        {5, "Damage", 2, 0, "WoodCut"}, {6, "Reproduce", 0, 1, "Victory"}};
    int hit = 0;
    for (const Row& row : rows) {
        ++hit;
        SCOPED_TRACE(hit);
        // One stroke event per second of the work animation.
        w.animator->Advance(1.0f);
        EXPECT_EQ(e.moveCount, row.moveCount);
        const platform::AnimatorStateInfo object = s.object->animator->GetCurrentStateInfo(0);
        EXPECT_EQ(object.shortNameHash, Hash(row.objectState));
        EXPECT_EQ(object.normalizedTime, 0.0f); // played from its start
        EXPECT_EQ(Shown(s), row.graphic);
        EXPECT_EQ(int(payments.size()), row.payments);
        EXPECT_EQ(w.State(), Hash(row.workerState));
        // A stroke makes one material and one effect, the breaking one included.
        EXPECT_EQ(MaterialsSpawned(), hit);
        EXPECT_EQ(EffectsSpawned(), hit);
        // Moves the object's animation off its start, so the next row's time of 0 proves that the
        // state was played anew and not merely left running.
        s.object->animator->Advance(0.25f);
    }
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].first, 100);
    EXPECT_TRUE(Near(payments[0].second, s.object->transform->GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f)));

    // Materials appear at the object, effects at their root; the cheering worker strikes no more.
    for (Entity* made : spawned) {
        const glm::vec3 expected = made->GetComponent<MaterialComponent>()
                                       ? s.object->transform->GetPosition()
                                       : s.object->damageEffectSpawnRoot->GetPosition();
        EXPECT_TRUE(Near(made->transform->GetPosition(), expected)) << made->gameObject->name;
    }
    // The Victory state sends no strokes, so the count stays at 6.
    w.animator->Advance(0.9f);
    EXPECT_EQ(e.moveCount, 6);
}

// A row of the kind table naming another kind's template would make the wrong material without
// a word: every kind's stroke makes its own.
TEST_F(MaterialCreating, EveryKindOfTheTableMakesItsOwnMaterial) {
    for (const MaterialKind& kind : materialKinds) {
        SCOPED_TRACE(std::string(kind.name));
        // Each kind gets a new master, which is reset at the end of the round so that the next one
        // starts with a new system.
        Start<MaterialCreatingSystem>();
        Spot spot = MakeSpot(kind.type, nullptr);
        Worker w = MakeWorker();
        Events().onStartWorking.Invoke(w.ch, spot.ws, spot.slot(0));
        EXPECT_EQ(w.State(), platform::Animator::StringToHash(kind.workAnimation));
        // Anything announced while setting up is dropped, so the material found below comes from
        // the stroke.
        spawned.clear();
        w.animator->Advance(1.0f);
        const MaterialComponent* made = nullptr;
        for (Entity* e : spawned)
            if (e->GetComponent<MaterialComponent>()) made = e->GetComponent<MaterialComponent>();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->materialType, kind.type);
        master.reset();
    }
}

TEST_F(MaterialCreating, ABrokenObjectRegrowsAfterTheReproducingPeriodOnlyWhileAWorkerIsThere) {
    // Set before the system starts; the steps below are measured against this one second.
    stat.materialReproducingPeriod = 1.0f;
    Start<MaterialCreatingSystem>();
    Spot spot = MakeSpot(MaterialType::mining, nullptr);
    MaterialCreatingElement& e = spot.mc->materialCreatingElements[0];
    Worker w = MakeWorker();
    Events().onStartWorking.Invoke(w.ch, spot.ws, spot.slot(0));
    // Strokes are delivered directly, without animator time. Six of them break the object, as they
    // do through the animation.
    for (int i = 0; i < 6; ++i)
        System<MaterialCreatingSystem>().OnAnimationEventInvoke(w.ch->owner);
    ASSERT_EQ(w.State(), Hash("Victory"));

    Frames(0.5f);
    EXPECT_EQ(e.moveCount, 6);
    EXPECT_FLOAT_EQ(e.moveTimeCount, 0.5f);

    // Taken away: the clock stops where it was.
    Events().onFinishWorking.Invoke(w.ch, spot.ws, spot.slot(0));
    // Twice the reproducing period, so the clock would have run out if it did not need a worker in
    // the slot.
    Frames(2.0f);
    EXPECT_EQ(e.moveCount, 6);
    EXPECT_FLOAT_EQ(e.moveTimeCount, 0.5f);

    // A worker placed at the broken object works at once; its first stroke breaks it again.
    Worker next = MakeWorker("Next");
    Events().onStartWorking.Invoke(next.ch, spot.ws, spot.slot(0));
    EXPECT_EQ(next.State(), Hash("Mining"));
    // Only the animator advances here, so the regrowth clock stays at 0.5 s. The count goes from 6
    // to 7, and a stroke on a broken object breaks and pays again.
    next.animator->Advance(1.0f);
    EXPECT_EQ(e.moveCount, 7);
    EXPECT_EQ(spot.slots[0].object->animator->GetCurrentStateInfo(0).shortNameHash, Hash("Reproduce"));
    EXPECT_EQ(payments.size(), 2u);
    EXPECT_EQ(next.State(), Hash("Victory"));

    // The clock goes on from 0.5 s: half a second later the worker resumes on a whole object.
    Frames(0.5f - dt);
    EXPECT_EQ(next.State(), Hash("Victory"));
    Frames(dt);
    EXPECT_EQ(e.moveCount, 0);
    EXPECT_EQ(e.moveTimeCount, 0.0f);
    EXPECT_EQ(next.State(), Hash("Mining"));
}

TEST_F(MaterialCreating, SpotsFeedingOneStockWaitAndResumeByTheirOwnType) {
    struct Case {
        MaterialType other;
        const char* otherWork;
        bool waitsTogether;
    };
    // With wood as the other type both spots react to the same news; with rock or mining each must
    // follow only its own.
    for (Case c : {Case{MaterialType::wood, "WoodCut", true}, Case{MaterialType::rock, "Pickaxe", false},
                   Case{MaterialType::mining, "Mining", false}}) {
        SCOPED_TRACE(c.otherWork);
        Start<MaterialCreatingSystem>();
        StockSpotComponent* stock = MakeStock({MaterialType::wood, MaterialType::rock, MaterialType::mining});
        // Holds the same type as the wood spot, so only the stock's identity can make the system
        // ignore its event.
        StockSpotComponent* elsewhere = MakeStock({MaterialType::wood});
        Spot wood = MakeSpot(MaterialType::wood, stock);
        Spot other = MakeSpot(c.other, stock);
        Worker a = MakeWorker("A"), b = MakeWorker("B");
        Events().onStartWorking.Invoke(a.ch, wood.ws, wood.slot(0));
        Events().onStartWorking.Invoke(b.ch, other.ws, other.slot(0));

        // Another stock's news changes nothing here.
        Events().onFullStock.Invoke(elsewhere->owner, MaterialType::wood);
        EXPECT_FALSE(wood.mc->isWaiting);

        Events().onFullStock.Invoke(stock->owner, MaterialType::wood);
        EXPECT_TRUE(wood.mc->isWaiting);
        EXPECT_EQ(a.State(), Definition::idleAnimHash);
        EXPECT_EQ(other.mc->isWaiting, c.waitsTogether);
        EXPECT_EQ(b.State(), c.waitsTogether ? Definition::idleAnimHash : Hash(c.otherWork));

        // While waiting a broken object does not regrow.
        wood.mc->materialCreatingElements[0].moveCount = 6;
        Frames(2.0f);
        EXPECT_EQ(wood.mc->materialCreatingElements[0].moveCount, 6);
        EXPECT_EQ(wood.mc->materialCreatingElements[0].moveTimeCount, 0.0f);

        // For rock or mining this makes the other spot wait just as the wood one is released, so
        // the two end up in opposite states. For wood it repeats news already known, and the
        // vacancy then releases both.
        Events().onFullStock.Invoke(stock->owner, c.other);
        Events().onVacantStock.Invoke(stock->owner, MaterialType::wood);
        EXPECT_FALSE(wood.mc->isWaiting);
        EXPECT_EQ(a.State(), Hash("WoodCut"));
        EXPECT_EQ(other.mc->isWaiting, !c.waitsTogether);
        EXPECT_EQ(b.State(), c.waitsTogether ? Hash(c.otherWork) : Definition::idleAnimHash);

        // Frees the other spot in the rock and mining cases. In the wood case it is already
        // working, and the repeated vacancy leaves it so.
        Events().onVacantStock.Invoke(stock->owner, c.other);
        EXPECT_FALSE(other.mc->isWaiting);
        EXPECT_EQ(b.State(), Hash(c.otherWork));
        // Ends this case's system before the next case starts a new one.
        master.reset();
    }
}

TEST_F(MaterialCreating, AWorkerAtAFullStockWorksUntilItsFirstStrokeThenTheSpotIdles) {
    // The stock system runs as well, because the full report after the stroke has to come from a
    // real stock.
    Start<MaterialCreatingSystem, StockSpotSystem>();
    StockSpotComponent* stock = MakeStock({MaterialType::wood});
    // With room for one, the very first material fills the stock.
    stock->maxNumbers = 1;
    Spot spot = MakeSpot(MaterialType::wood, stock, 2);
    spot.mc->isWaiting = true; // the stock already reported full
    Worker a = MakeWorker("A"), b = MakeWorker("B");
    Events().onStartWorking.Invoke(a.ch, spot.ws, spot.slot(0));
    Events().onStartWorking.Invoke(b.ch, spot.ws, spot.slot(1));
    // Starting a worker plays the work animation even though the spot is marked as waiting.
    EXPECT_EQ(a.State(), Hash("WoodCut"));

    a.animator->Advance(1.0f);
    // The new material is listed among the stock's effectMaterials, and the spot idles at this
    // point already. B stops too although its animator never advanced, since waiting applies to
    // the whole spot.
    ASSERT_EQ(stock->stockSpots[0].effectMaterials.size(), 1u);
    EXPECT_TRUE(spot.mc->isWaiting);
    EXPECT_EQ(a.State(), Definition::idleAnimHash);
    EXPECT_EQ(b.State(), Definition::idleAnimHash);
}

TEST_F(MaterialCreating, AMergedWorkerTakesOverTheSlotItsCountsAndTheStrokes) {
    Start<MaterialCreatingSystem>();
    Spot spot = MakeSpot(MaterialType::wood, nullptr);
    Worker old = MakeWorker("Old"), merged = MakeWorker("Merged");
    merged.ch->additionalSpeed = 0.5f;
    // A merge keeps this value, unlike a start, which sets it to 1.0.
    merged.ch->currentSpeed = 2.0f;
    Events().onStartWorking.Invoke(old.ch, spot.ws, spot.slot(0));
    old.animator->Advance(1.0f);
    old.animator->Advance(1.0f);
    ASSERT_EQ(spot.mc->materialCreatingElements[0].moveCount, 2);

    Events().onAlternateWorking.Invoke(merged.ch, old.ch, spot.ws, spot.slot(0));
    EXPECT_EQ(spot.slot(0)->character, merged.ch);
    EXPECT_EQ(merged.ch->currentWorkSpot, spot.ws);
    EXPECT_EQ(old.ch->currentWorkSpot, nullptr);
    EXPECT_EQ(merged.ch->currentSpeed, 2.0f);
    EXPECT_EQ(merged.animator->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(merged.State(), Hash("WoodCut"));
    EXPECT_EQ(spot.slots[0].tool->parent, merged.ch->itemGraspRoot);
    EXPECT_EQ(old.relay->InstalledBy(), nullptr);

    // The old worker's strokes count no more; the merged one goes on from 2.
    old.animator->Advance(1.0f);
    EXPECT_EQ(spot.mc->materialCreatingElements[0].moveCount, 2);
    // The merged animator runs at 1 + 0.5 = 1.5, so 1/1.5 s of time covers the one second of
    // animation that holds a stroke.
    merged.animator->Advance(1.0f / 1.5f);
    EXPECT_EQ(spot.mc->materialCreatingElements[0].moveCount, 3);
}

TEST_F(MaterialCreating, EventsOfOtherSpotsAndHitsWithoutAMaterialTemplateAreHandledSafely) {
    Start<MaterialCreatingSystem>();
    // A work spot without a MaterialCreatingComponent is another system's.
    WorkSpotComponent* plain = nullptr;
    Announce(MakeWorkSpot("Plain", 2, 1, &plain));
    Worker w = MakeWorker();
    w.ch->currentSpeed = 3.0f;
    // The system must leave the slot, the speed and the relay of such a spot untouched.
    Events().onStartWorking.Invoke(w.ch, plain, &plain->characterWorkingSpots[0]);
    EXPECT_EQ(plain->characterWorkingSpots[0].character, nullptr);
    EXPECT_EQ(w.ch->currentSpeed, 3.0f);
    EXPECT_EQ(w.relay->InstalledBy(), nullptr);

    // A hit from a worker in no slot, or from an entity without a character, is ignored.
    Spot spot = MakeSpot(MaterialType::rock, nullptr);
    // The worker names the spot as its own but stands in none of its slots, so the system finds no
    // element to count the stroke on.
    w.ch->currentWorkSpot = spot.ws;
    System<MaterialCreatingSystem>().OnAnimationEventInvoke(w.ch->owner);
    // The spot's own entity has no character, and the next call passes no entity; neither may
    // change the count.
    System<MaterialCreatingSystem>().OnAnimationEventInvoke(RefOf(spot.mc)->owner.get());
    System<MaterialCreatingSystem>().OnAnimationEventInvoke(nullptr);
    EXPECT_EQ(spot.mc->materialCreatingElements[0].moveCount, 0);

    // No template for the type: the hit still counts, and only the effect is made.
    resources.rockMaterialPrefab = nullptr;
    Events().onStartWorking.Invoke(w.ch, spot.ws, spot.slot(0));
    w.animator->Advance(1.0f);
    EXPECT_EQ(spot.mc->materialCreatingElements[0].moveCount, 1);
    EXPECT_EQ(MaterialsSpawned(), 0);
    EXPECT_EQ(EffectsSpawned(), 1);
}

} // namespace
