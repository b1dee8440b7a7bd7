/*
 * Checks how locks on a level are shown, paid for, opened and reported for saving, by running the
 * real touch, tween, money and lock systems on a scene built in code. A test lays out its locks
 * with MakeLock, then calls Start, which sets the balance and loads the systems, and after that
 * drives frames with taps, earnings or a finished building. Two event handlers append to a shared
 * log, so the order of saving and paying can be compared as text. The last tests take a lock from
 * a shipped template and read lock types from JSON through the content loader.
 */
#include "../input/TouchFixture.h"
#include "EconomyLevel.h"

#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "economy/GameRuleSystem.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockSystem.h"
#include "economy/RefusedTap.h"
#include "platform/EngineTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/ContentError.h"
#include "platform/assets/JsonFields.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "services/TweenSystem.h"
#include "shell/GameTypes.h"
#include "shell/Singleton.h"
#include "support/ContentRead.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>

using Tamsel::Entity;
using Tamsel::EntityComponent;

namespace {

constexpr float dt = 0.25f;    // four steps to each half of an unlock
constexpr int otherParam = 77; // a shader parameter the highlight must leave alone

// One lock as a designer lays it out: a tappable object carrying the lock, with children for the
// visible lock (scale 2, with the highlighted renderer), the price, the icon and, for a
// whole-object lock, the object it reveals (scale 1.5). A parts lock points at a separate work
// spot with two locked slots; a whole-object lock sits on the work spot it keeps away.
struct Lock {
    Entity* entity = nullptr;
    ObjectLockComponent* lock = nullptr;
    platform::SceneObject* lockObject = nullptr;
    // Set for a whole-object lock only; it stays null when the lock covers parts.
    platform::SceneObject* spot = nullptr;
    platform::MeshRenderer* renderer = nullptr;
    platform::Text* price = nullptr;
    platform::SceneObject* icon = nullptr;
    // Null for PartsWithoutSpot, so the two slot checks below must not be called on such a lock.
    WorkSpotComponent* workSpot = nullptr;
    glm::vec2 screen{0.0f};

    bool SlotsLocked() const {
        return std::all_of(workSpot->characterWorkingSpots.begin(), workSpot->characterWorkingSpots.end(),
                           [](const CharacterWorkingSpot& slot) { return slot.isLock; });
    }
    bool SlotsOpen() const {
        return std::none_of(workSpot->characterWorkingSpots.begin(), workSpot->characterWorkingSpots.end(),
                            [](const CharacterWorkingSpot& slot) { return slot.isLock; });
    }
    float Additive() const { return renderer->PropertyBlock().GetFloat(ObjectLockSystem::AdditiveParam); }
};

// PartsWithoutSpot points its lock at an entity that has no WorkSpotComponent, the case where
// there is nothing to open and a tap must not take money.
enum class Covers { Whole, Parts, PartsWithoutSpot };

// Touch, tweens, money and locks in the game's order, a camera at z -10 looking along +z, taps
// on the device (finger) path. A stand-in for the shell's lock save, subscribed after the
// systems, writes down what a save would store: the balance and each lock's saved state.
class LockFixture : public EconomyLevel<TouchFixture> {
protected:
    // Start announces these in list order. A parts lock's target is added before the lock's own
    // entity.
    std::vector<EntityComponent*> levelEntities;
    std::deque<Lock> locks; // tests hold references to its elements
    // The log of pay and save events in the order they were raised; tests compare the whole list
    // or its length.
    std::vector<std::string> raised;
    float x = -2.0f; // where the next lock goes

    void AddSystems(support::Systems& systems) override {
        systems.push_back(std::make_unique<TweenSystem>());
        systems.push_back(std::make_unique<GameRuleSystem>());
        systems.push_back(std::make_unique<ObjectLockSystem>());
    }

    void SetUp() override {
        EconomyLevel::SetUp();
        // A straight line from 0 to 1 makes scales follow elapsed time directly: with dt at 0.25
        // the steps are 0, 0.25, 0.5, 0.75 and 1. These are exact in binary, which is why tests
        // can compare scales with plain equality.
        resources.easeInOut = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    }

    // Call it before Start, which announces the entities gathered here. The returned reference
    // stays good when more locks are made, because adding at the end of a deque does not move its
    // elements.
    Lock& MakeLock(LockType type, int price, Covers covers = Covers::Whole, bool locked = true) {
        const std::string name = "Lock" + std::to_string(locks.size());
        Lock made;
        platform::SceneObject* object = scene.CreateObject(name);
        object->layer = touchLayer;
        object->transform.localPosition = {x, -3.0f, 0.0f};
        object->AddBehaviour<platform::BoxCollider>();
        // Places the locks side by side at x = -2, -0.5, 1 and so on, so that a tap aimed at one
        // does not land on its neighbour.
        x += 1.5f;

        made.lockObject = scene.CreateObject(name + " lock", &object->transform);
        made.lockObject->transform.localScale = glm::vec3(2.0f);
        made.renderer = made.lockObject->AddBehaviour<platform::MeshRenderer>();
        made.price = scene.CreateObject(name + " price", &object->transform)->AddBehaviour<platform::Text>();
        made.icon = scene.CreateObject(name + " icon", &object->transform);

        auto lock = std::make_unique<ObjectLockComponent>();
        lock->lockType = type;
        lock->isLock = locked;
        lock->requireMoney = price;
        // The null entry makes every test also check that the lock system skips empty renderer
        // slots.
        lock->renderers = {made.renderer, nullptr};
        lock->lockObjectTransform = &made.lockObject->transform;
        lock->moneyText = made.price;
        lock->lockIcon = made.icon;
        lock->isParts = covers != Covers::Whole;
        // The component lives on the heap, so this pointer still holds after the unique_ptr is
        // moved into the entity's list.
        made.lock = lock.get();

        auto* ec = object->AddBehaviour<EntityComponent>();
        ec->components.push_back(std::move(lock));
        auto spot = std::make_unique<WorkSpotComponent>();
        spot->ID = static_cast<int>(locks.size());
        made.workSpot = spot.get();
        if (covers == Covers::Whole) {
            made.spot = scene.CreateObject(name + " spot", &object->transform);
            made.spot->transform.localScale = glm::vec3(1.5f);
            made.lock->lockSpotObjectTransform = &made.spot->transform;
            spot->characterWorkingSpots.resize(1);
            ec->components.push_back(std::move(spot));
        } else {
            auto* target = scene.CreateObject(name + " target")->AddBehaviour<EntityComponent>();
            if (covers == Covers::Parts) {
                spot->characterWorkingSpots.resize(2);
                // The slots start locked whatever the lock's own state is, so an open parts lock
                // passes its test only if loading opens them.
                for (CharacterWorkingSpot& slot : spot->characterWorkingSpots)
                    slot.isLock = true;
                target->components.push_back(std::move(spot));
            } else {
                // The unused work spot is destroyed when this function returns, so the pointer to
                // it is dropped here.
                made.workSpot = nullptr;
            }
            made.lock->targetLockSpot = target;
            levelEntities.push_back(target);
        }
        levelEntities.push_back(ec);
        made.entity = ec->ToEntity();
        // The screen point is taken once. It stays right during a refusal, since the shake moves
        // the child lock object and not the tapped parent.
        const glm::vec3 screen = stat.mainCamera->WorldToScreenPoint(object->transform.GetPosition());
        made.screen = {screen.x, screen.y};
        locks.push_back(made);
        return locks.back();
    }

    // The level is in place and restored: announce it and load the systems.
    void Start(std::int64_t money) {
        // The balance goes into both the running state and the save record before the systems are
        // built, so the two agree from the start.
        stat.currentMoney = money;
        Singleton::instance->saveData.money = money;
        Restart(false);
        Tamsel::GameEvent& e = *master->gameEvent;
        for (EntityComponent* ec : levelEntities)
            e.onSpawnedEntity.Invoke(ec->ToEntity());
        // Both handlers are added before OnLoaded, so an event raised by loading itself would show
        // up in the log too.
        e.onUnlockObjectByMoney += [this](int price) { raised.push_back("pay " + std::to_string(price)); };
        e.onUnlockObject += [this] {
            std::string open;
            // One digit per lock in creation order, 1 meaning it would be stored as open: with two
            // locks and the first one sold, the text is "10".
            for (const Lock& l : locks)
                open += l.lock->IsUnlockedForSave() ? '1' : '0';
            raised.push_back("save money=" + std::to_string(Singleton::instance->saveData.money) +
                             " open=" + open);
        };
        master->OnLoaded();
    }

    // Takes two frames, half a second of game time. The lock reacts in the frame of the press, so
    // an unlock has already advanced by one more frame when this returns.
    void Tap(const Lock& l) {
        Frame({Down(l.screen)}, dt);
        Frame({Up(l.screen)}, dt);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame({}, dt);
    }
    void Earn(int amount) { master->gameEvent->onGetMoney.Invoke(amount, glm::vec3(0.0f)); }
    static bool Shown(const platform::SceneObject* o) { return o->ActiveSelf(); }
};

TEST_F(LockFixture, LoadingShowsEachLockAsItsStateSays) {
    Lock& price = MakeLock(LockType::Money, 1500);
    Lock& area = MakeLock(LockType::OpenArea, 0);
    Lock& parts = MakeLock(LockType::Money, 100, Covers::Parts);
    Lock& openWhole = MakeLock(LockType::Money, 100, Covers::Whole, false);
    Lock& openParts = MakeLock(LockType::Money, 100, Covers::Parts, false); // as restored from the record
    Start(0);

    EXPECT_TRUE(Shown(price.lockObject));
    EXPECT_FALSE(Shown(price.spot));
    EXPECT_TRUE(Shown(price.price->gameObject));
    // 1500 is shown shortened by the first unit suffix, as 1500 / 1000 = 1.5.
    EXPECT_EQ(price.price->text, "$ 1.5K");
    EXPECT_FALSE(Shown(price.icon));

    EXPECT_FALSE(Shown(area.spot));
    EXPECT_TRUE(Shown(area.icon));
    EXPECT_FALSE(Shown(area.price->gameObject));

    EXPECT_TRUE(Shown(parts.lockObject));
    EXPECT_TRUE(parts.SlotsLocked());

    EXPECT_FALSE(Shown(openWhole.lockObject));
    EXPECT_TRUE(Shown(openWhole.spot));
    EXPECT_FALSE(Shown(openParts.lockObject));
    // MakeLock left these slots locked, so it is loading that opened them to match the restored
    // lock.
    EXPECT_TRUE(openParts.SlotsOpen());
}

TEST_F(LockFixture, TheHighlightShowsWhetherThePriceCanBePaid) {
    Lock& price = MakeLock(LockType::Money, 100);
    Lock& area = MakeLock(LockType::OpenArea, 0);
    Lock& open = MakeLock(LockType::Money, 10, Covers::Whole, false);
    platform::MaterialPropertyBlock own;
    // The renderer already carries a block with another parameter. The system has to change its
    // own value within that block; replacing the block would lose the 3.
    own.SetFloat(otherParam, 3.0f);
    price.renderer->SetPropertyBlock(own);
    Start(99);

    EXPECT_EQ(price.Additive(), ObjectLockSystem::defaultAdditive);
    // An equal value could also come from a parameter nobody set, so its presence is checked as
    // well.
    EXPECT_TRUE(price.renderer->PropertyBlock().HasFloat(ObjectLockSystem::AdditiveParam));
    Tap(price);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(price.lock->isLock);
    EXPECT_FALSE(price.lock->isMoving);

    // 99 + 1 equals the price exactly, which is enough: the highlight changes and the next tap
    // buys, leaving 0.
    Earn(1);
    EXPECT_EQ(price.Additive(), ObjectLockSystem::effectAdditive);
    EXPECT_EQ(price.renderer->PropertyBlock().GetFloat(otherParam), 3.0f);
    // Only closed price locks are highlighted; icon locks and locks already open get no property
    // block at all.
    EXPECT_FALSE(area.renderer->HasPropertyBlock());
    EXPECT_FALSE(open.renderer->HasPropertyBlock());

    Tap(price);
    EXPECT_EQ(stat.currentMoney, 0);
    EXPECT_TRUE(price.lock->isMoving);
}

TEST_F(LockFixture, APaidLockIsSavedAsOpenAtOnceAndPaysOnceHoweverOftenItIsTapped) {
    Lock& price = MakeLock(LockType::Money, 100);
    Lock& other = MakeLock(LockType::Money, 100);
    Start(250);

    Tap(price);
    // The lock is saved as open before the payment saves the money as spent: no record shows
    // the money gone and the lock still shut.
    const std::vector<std::string> paid = {"save money=250 open=10", "pay 100"};
    EXPECT_EQ(raised, paid);
    EXPECT_EQ(stat.currentMoney, 150);
    // The lock is still closed in isLock but already moving, and that alone has to stop a second
    // payment.
    Tap(price);
    Frame({Down(price.screen)}, dt); // two taps within the double-tap window
    Frame({Up(price.screen)}, dt);
    EXPECT_EQ(raised, paid);
    EXPECT_EQ(stat.currentMoney, 150);
    EXPECT_TRUE(price.lock->isLock); // still animating: workers wait for the end
    EXPECT_TRUE(other.lock->isLock);

    Frames(9);
    EXPECT_FALSE(price.lock->isLock);
    EXPECT_FALSE(price.lock->isMoving);
    // The end of the animation raises the save event again, now with the reduced balance. That
    // makes three entries: save and pay at the tap, save at the end.
    EXPECT_EQ(raised.back(), "save money=150 open=10");
    EXPECT_EQ(raised.size(), 3u);
    Tap(price);
    EXPECT_EQ(raised.size(), 3u);
    EXPECT_EQ(stat.currentMoney, 150);
}

// A tap on a price lock the balance does not cover answers: one refusal, the price flashes and
// the lock shakes back to its exact place. Icon locks and affordable ones raise none.
TEST_F(LockFixture, ATapOnALockTooDearAnswersAndTheLockShakesBack) {
    Lock& dear = MakeLock(LockType::Money, 500);
    Lock& icon = MakeLock(LockType::OpenArea, 0);
    Start(100);
    int refusals = 0;
    master->gameEvent->onRefusedPurchase += [&refusals] { ++refusals; };
    const glm::vec3 place = dear.lockObject->transform.localPosition;
    const glm::vec4 colour = dear.price->color;

    bool shaken = false, flashed = false;
    // Remembers whether a change was seen in either frame, because a shake or flash may pass
    // through its resting value in the very frame that is looked at.
    auto look = [&] {
        shaken = shaken || dear.lockObject->transform.localPosition.x != place.x;
        flashed = flashed || dear.price->color != colour;
    };
    Frame({Down(dear.screen)}, dt);
    look();
    EXPECT_EQ(refusals, 1);
    Frame({Up(dear.screen)}, dt);
    look();
    EXPECT_TRUE(shaken);
    EXPECT_TRUE(flashed);
    // The division is cut to a whole number, so one frame is added to be sure the full period has
    // passed.
    Frames(static_cast<int>(RefusedTap::period / dt) + 1);
    EXPECT_EQ(dear.lockObject->transform.localPosition, place);
    EXPECT_EQ(dear.price->color, colour);
    EXPECT_TRUE(dear.lock->isLock);
    EXPECT_EQ(stat.currentMoney, 100);

    Frames(4); // past the double-tap window
    Tap(icon);
    EXPECT_EQ(refusals, 1);
    Frames(4);
    // 100 + 400 just covers the price of 500, so the same lock that refused before now sells
    // without another refusal.
    Earn(400);
    Tap(dear);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(dear.lock->isMoving);
}

TEST_F(LockFixture, AWholeObjectLockShrinksAwayThenTheObjectGrowsIn) {
    Lock& l = MakeLock(LockType::Money, 100);
    Start(100);
    Frame({Down(l.screen)}, dt); // the tap's first animation step is in the same frame
    std::vector<float> lockScales{l.lockObject->transform.localScale.x};
    for (int i = 0; i < 3; ++i) {
        Frame({}, dt);
        lockScales.push_back(l.lockObject->transform.localScale.x);
    }
    // The first frame applies progress 0, so the scale is still 2; then 2 x 0.75 = 1.5, 2 x 0.5 =
    // 1 and 2 x 0.25 = 0.5.
    EXPECT_EQ(lockScales, (std::vector<float>{2.0f, 1.5f, 1.0f, 0.5f}));
    EXPECT_TRUE(Shown(l.lockObject));
    EXPECT_FALSE(Shown(l.spot));

    // The fifth frame ends the shrinking and starts the growth at progress 0, so the object is
    // already shown but has scale 0.
    Frame({}, dt);
    EXPECT_FALSE(Shown(l.lockObject));
    EXPECT_TRUE(Shown(l.spot));
    EXPECT_EQ(l.spot->transform.localScale, glm::vec3(0.0f));
    Frame({}, dt);
    EXPECT_EQ(l.spot->transform.localScale, glm::vec3(1.5f * 0.25f));
    Frames(2);
    EXPECT_TRUE(l.lock->isLock);
    // Growth reaches 1 here, in the ninth frame counted from the press. This is why other tests
    // run nine frames to see an unlock through.
    Frame({}, dt);
    EXPECT_FALSE(l.lock->isLock);
    EXPECT_FALSE(l.lock->isMoving);
}

TEST_F(LockFixture, APartsLockOpensTheSlotsOfItsWorkSpotWhenTheLockIsGone) {
    Lock& parts = MakeLock(LockType::Money, 100, Covers::Parts);
    Lock& nowhere = MakeLock(LockType::Money, 100, Covers::PartsWithoutSpot);
    Start(500);

    Tap(nowhere);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(stat.currentMoney, 500);

    Tap(parts);
    EXPECT_EQ(raised, (std::vector<std::string>{"save money=500 open=10", "pay 100"}));
    // With the two frames of the tap this makes four, one short of the end of the shrinking. The
    // fifth opens the slots and finishes the unlock, since a parts lock has no object to grow in.
    Frames(2);
    EXPECT_TRUE(parts.SlotsLocked());
    Frame({}, dt);
    EXPECT_FALSE(Shown(parts.lockObject));
    EXPECT_TRUE(parts.SlotsOpen());
    EXPECT_FALSE(parts.lock->isLock);
    EXPECT_EQ(raised.size(), 3u);
}

TEST_F(LockFixture, AFinishedBuildingOpensEveryAreaLockAtOnce) {
    Lock& first = MakeLock(LockType::OpenArea, 0);
    Lock& second = MakeLock(LockType::OpenArea, 0);
    Lock& parts = MakeLock(LockType::OpenArea, 0, Covers::Parts);
    Lock& price = MakeLock(LockType::Money, 100);
    // Open from the start, so it adds the last 1 to the saved states below without being animated.
    MakeLock(LockType::OpenArea, 0, Covers::Whole, false);
    Start(1000);

    Tap(first); // area locks ignore taps, whatever the balance
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(first.lock->isMoving);

    master->gameEvent->onClearBuilding.Invoke();
    // One save covers all three area locks, and each already counts as open when it is raised. The
    // 0 in fourth place is the price lock, which a finished building leaves shut.
    EXPECT_EQ(raised, std::vector<std::string>{"save money=1000 open=11101"});
    master->gameEvent->onClearBuilding.Invoke(); // a second building during the animation
    EXPECT_EQ(raised.size(), 1u);
    for (const Lock* l : {&first, &second, &parts})
        EXPECT_TRUE(l->lock->isMoving);
    EXPECT_FALSE(price.lock->isMoving);

    Frames(9);
    for (const Lock* l : {&first, &second, &parts})
        EXPECT_FALSE(l->lock->isLock);
    EXPECT_TRUE(Shown(first.spot));
    EXPECT_TRUE(Shown(second.spot));
    EXPECT_TRUE(parts.SlotsOpen());
    EXPECT_TRUE(price.lock->isLock);
    EXPECT_EQ(stat.currentMoney, 1000);
}

TEST_F(LockFixture, TheShippedLockedRockSpotSellsItsRock) {
    platform::RegisterEngineTypes();
    platform::AssetDatabase assets(MERGEWOOD_SOURCE_ASSETS);
    assets.LoadProject();
    platform::SceneObject* copy =
        platform::Instantiate(*assets.LoadTemplate("templates/LockedRockSpot.json"), scene);
    copy->transform.localPosition = {0.0f, -3.0f, 0.0f};
    // The template brings its own layer, so the touch mask is set to match it. The shift turns a
    // layer index into its bit: layer 3 would give 8.
    stat.touchableLayerMask.value = 1 << copy->layer;
    auto* ec = copy->GetBehaviour<EntityComponent>();
    // This lock does not come from MakeLock, so it is added by hand for Start to announce it.
    levelEntities.push_back(ec);
    ObjectLockComponent* lock = ec->ToEntity()->GetComponent<ObjectLockComponent>();
    ASSERT_NE(lock, nullptr);
    platform::SceneObject* rock = lock->lockSpotObjectTransform->gameObject;
    Start(300);

    EXPECT_EQ(lock->moneyText->text, "$ 300");
    EXPECT_FALSE(rock->ActiveSelf());
    ASSERT_EQ(lock->renderers.size(), 1u);
    EXPECT_EQ(lock->renderers[0]->PropertyBlock().GetFloat(ObjectLockSystem::AdditiveParam),
              ObjectLockSystem::effectAdditive);

    const glm::vec3 screen =
        stat.mainCamera->WorldToScreenPoint(copy->transform.GetPosition() + glm::vec3(0.0f, 0.5f, 0.0f));
    // Tap reads only the screen point, so the other members can stay null.
    Lock tapped;
    tapped.screen = {screen.x, screen.y};
    Tap(tapped);
    // The list of states is empty because this lock is not in the fixture's own collection.
    EXPECT_EQ(raised, (std::vector<std::string>{"save money=300 open=", "pay 300"}));
    Frames(9);
    EXPECT_FALSE(lock->isLock);
    EXPECT_TRUE(rock->ActiveSelf());
    EXPECT_FALSE(lock->lockObjectTransform->gameObject->ActiveSelf());
}

// A lock's component as the content loader reads it.
LockType ReadLockType(const std::string& value) {
    return support::ReadComponentField("levels/Level1.json", "ObjectLockComponent", "lockType", value,
                                       &ObjectLockComponent::lockType);
}

TEST(LockContent, ALockTypeIsANameOfTheTableOrItsNumberAndNothingElse) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    EXPECT_EQ(ReadLockType("1"), LockType::OpenArea); // the shipped content's form
    for (const LockKind& kind : lockKinds)
        EXPECT_EQ(ReadLockType("\"" + std::string(kind.name) + "\""), kind.type) << kind.name;

    // Before, any number was taken and a lock of no known type neither sold nor opened.
    const std::string past = std::to_string(lockKinds.size());
    for (const std::string& bad :
         {past, std::string("-1"), std::string("\"NoSuchKind\""), std::string("null")}) {
        SCOPED_TRACE(bad);
        try {
            ReadLockType(bad);
            // Reached only if the bad value was accepted. It records a failure without leaving the
            // loop, so the remaining values are still tried.
            ADD_FAILURE() << "read as a lock type";
        } catch (const platform::ContentError& e) {
            EXPECT_EQ(e.file, "levels/Level1.json");
            // The error has to lead to the exact field, here the lock type of the first component,
            // as well as name the file.
            EXPECT_EQ(e.path, "/components/0/lockType");
            EXPECT_THAT(e.expected, ::testing::HasSubstr("expected a lock type (\"Money\", \"OpenArea\""));
        }
    }
}

} // namespace
