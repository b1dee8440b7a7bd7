#include "economy/GameRuleSystem.h"
#include "economy/AreaMoveButton.h"
#include "economy/EffectSpawnUI.h"
#include "economy/GamePlayUI.h"
#include "economy/UpgradeData.h"
#include "services/HapticsType.h"

#include "EconomyLevel.h"
#include "core/EntityComponent.h"
#include "economy/BonusMoneyTextEffectComponent.h"
#include "economy/MoneyEffectComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/TapEffectComponent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/PersistentStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "services/PoolSystem.h"
#include "services/TweenSystem.h"
#include "shell/Singleton.h"
#include "support/LevelFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Tamsel::Entity;
using Tamsel::EntityComponent;

namespace {

constexpr float dt = 0.125f; // exact in binary, so count-up steps land on whole numbers
constexpr int putLayer = 9;

// A tiny economy level with the play screen's texts and buttons, the pop-up root, and templates
// for the money pop-up and the bonus label. Systems: TweenSystem, then GameRuleSystem, as in the
// game's order.
class GameRule : public EconomyLevel<support::LevelFixture> {
protected:
    support::TempFolder folder{"economy"};
    std::unique_ptr<platform::PersistentStore> store;
    platform::Scene templates{"templates"};
    GamePlayUI* ui = nullptr;
    std::vector<Area*> areas;
    EntityComponent* moneyEffectPrefab = nullptr;
    GameRuleSystem* rule = nullptr;
    TweenSystem* tweens = nullptr;
    bool pooled = false; // Start builds the pool first, as the game does
    int poolSpawns = 0;

    // What the system raised, in order.
    std::vector<std::string> raised;
    std::vector<Entity*> spawned, removed;
    std::vector<Area*> areaMoves;
    struct TouchEvent {
        Entity* entity;
        glm::vec3 position;
        platform::RaycastHit hit;
    };
    std::vector<TouchEvent> touchBegins, touchEnds;

    void SetUp() override {
        platform::Screen::SetSize(540, 960);
        store = std::make_unique<platform::PersistentStore>(folder.Path());
        Singleton::store = store.get();
        EconomyLevel::SetUp();
        resources.easeOut = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
        stat.putableLayerMask.value = 1 << putLayer;

        ui = scene.CreateObject("GamePlayUI")->AddBehaviour<GamePlayUI>();
        ui->moneyText = scene.CreateObject("MoneyText", ui->transform)->AddBehaviour<platform::Text>();
        ui->moneyPerSecText = scene.CreateObject("PerSecText", ui->transform)->AddBehaviour<platform::Text>();
        ui->leftAreaMoveButton = scene.CreateObject("Left", ui->transform)->AddBehaviour<AreaMoveButton>();
        ui->rightAreaMoveButton = scene.CreateObject("Right", ui->transform)->AddBehaviour<AreaMoveButton>();
        stat.gamePlayUI = ui;

        auto* effects = scene.CreateObject("EffectSpawnUI")->AddBehaviour<EffectSpawnUI>();
        auto* root = effects->gameObject->AddBehaviour<platform::RectTransform>();
        root->anchorMin = {0.0f, 0.0f};
        root->anchorMax = {1.0f, 1.0f};
        root->sizeDelta = {0.0f, 0.0f};
        effects->effectSpawnRootTransform = root;
        stat.effectSpawnUI = effects;

        // Areas in a row: 0 - 1 - 2, the camera on the middle one.
        areas = AddLevel(3).areas;
        stat.currentArea = areas[1];

        {
            platform::SceneObject* o = templates.CreateObject("MoneyEffect");
            auto* ec = o->AddBehaviour<EntityComponent>();
            auto effect = std::make_unique<MoneyEffectComponent>();
            effect->rootTransform = o->AddBehaviour<platform::RectTransform>();
            effect->moneyText = templates.CreateObject("Text", &o->transform)->AddBehaviour<platform::Text>();
            ec->components.push_back(std::move(effect));
            moneyEffectPrefab = ec;
            stat.moneyEffectPrefab = ec;
        }
        {
            platform::SceneObject* o = templates.CreateObject("BonusText");
            auto* ec = o->AddBehaviour<EntityComponent>();
            auto label = std::make_unique<BonusMoneyTextEffectComponent>();
            label->rectTransform = o->AddBehaviour<platform::RectTransform>();
            label->animator = o->AddBehaviour<platform::Animator>();
            label->text = o->AddBehaviour<platform::Text>();
            ec->components.push_back(std::move(label));
            stat.bonusIncomeEffectPrefab = ec;
        }
    }

    void TearDown() override {
        EconomyLevel::TearDown();
        Singleton::store = nullptr;
        store.reset();
    }

    // Builds the systems (after the test has set up the balance and the record) and loads them.
    void Start(std::int64_t money = 0, int incomeLevel = 0) {
        stat.currentMoney = money;
        Singleton::instance->saveData.money = money;
        Singleton::instance->saveData.incomeLevel = incomeLevel;
        if (pooled)
            Build<PoolSystem, TweenSystem, GameRuleSystem>();
        else
            Build<TweenSystem, GameRuleSystem>();
        // Counted after the pool has put in its own spawn function.
        auto spawn = master->gameFunction->onSpawnEntityFromPool;
        master->gameFunction->onSpawnEntityFromPool = [this, spawn](EntityComponent* prefab) {
            ++poolSpawns;
            return spawn(prefab);
        };
        tweens = &System<TweenSystem>();
        rule = &System<GameRuleSystem>();

        Tamsel::GameEvent& e = *master->gameEvent;
        e.onFluctuateMoney += [this] { raised.push_back("fluctuate"); };
        e.onVribrate += [this](HapticsType type) {
            raised.push_back(type == HapticsType::Light ? "vibrate light" : "vibrate other");
        };
        e.onStartBoost += [this] { raised.push_back("boost"); };
        e.onSpawnedEntity += [this](Entity* entity) { spawned.push_back(entity); };
        e.onRemovedEntity += [this](Entity* entity) { removed.push_back(entity); };
        e.onStartAreaMovement += [this](Area* area) { areaMoves.push_back(area); };
        e.onOneTouchEntityBegin += [this](Entity* entity, glm::vec3 p, platform::RaycastHit hit) {
            touchBegins.push_back({entity, p, hit});
        };
        e.onOneTouchEntityEnded += [this](Entity* entity, glm::vec3 p, platform::RaycastHit hit) {
            touchEnds.push_back({entity, p, hit});
        };
        master->OnLoaded();
        raised.clear();
    }

    void Frames(int count, float delta = dt) {
        for (int i = 0; i < count; ++i)
            master->OnUpdate(delta);
    }

    const std::string& MoneyText() const { return ui->moneyText->text; }
    std::string StoredRecord() const { return store->Get(Singleton::SaveDataPath).value_or(""); }
    std::int64_t SavedMoney() const { return Singleton::instance->saveData.money; }

    // The money text after each of `count` frames.
    std::vector<std::string> TextsOverFrames(int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            master->OnUpdate(dt);
            texts.push_back(MoneyText());
        }
        return texts;
    }
};

TEST_F(GameRule, LoadingShowsTheBalanceAndFillsTenEmptyIntervals) {
    stat.currentMoney = 1500;
    Build<GameRuleSystem>();
    int fluctuations = 0;
    Events().onFluctuateMoney += [&] { ++fluctuations; };
    master->OnLoaded();
    EXPECT_EQ(MoneyText(), "1.5K");
    EXPECT_EQ(fluctuations, 1);
    EXPECT_EQ(System<GameRuleSystem>().getMoneyAmountOnSecond, std::vector<float>(10, 0.0f));
}

TEST_F(GameRule, EarningAddsTheIncomeBonusTruncated) {
    struct Case {
        int incomeLevel;
        int amount;
        std::int64_t gain;
    };
    const int most = std::numeric_limits<int>::max();
    // Level 9 gives 100.9, which truncates to 100. The largest payment is 2^31 as a float, past
    // the int range: it stops at the int's limit.
    for (Case c : {Case{0, 100, 100}, Case{9, 100, 100}, Case{10, 100, 101}, Case{10, most, most}}) {
        SCOPED_TRACE(c.incomeLevel);
        Start(250, c.incomeLevel);
        Events().onGetMoney.Invoke(c.amount, {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(stat.currentMoney, 250 + c.gain);
        EXPECT_EQ(SavedMoney(), 250 + c.gain);
        EXPECT_NE(StoredRecord().find("\"money\":" + std::to_string(250 + c.gain) + ","), std::string::npos);
        EXPECT_EQ(rule->getMoneyAmountInInterval, c.gain);
        EXPECT_EQ((std::vector<std::string>{"vibrate light", "fluctuate"}), raised);
    }
}

// The balance is whole: it reads "100", not "100.0"; from the first unit on it keeps its digit.
TEST_F(GameRule, AGainCountsTheTextUpOverHalfASecond) {
    Start(0);
    Events().onGetMoney.Invoke(100, {});
    EXPECT_EQ(MoneyText(), "0"); // nothing runs before the first step
    EXPECT_EQ(TextsOverFrames(5), (std::vector<std::string>{"25", "50", "75", "100", "100"}));
    EXPECT_FALSE(rule->moneyTextAnimation); // ended and cleared
    EXPECT_TRUE(tweens->tweens.empty());    // stepped by the system itself
}

TEST_F(GameRule, ASecondGainRestartsTheCountUpFromTheBalanceBeforeIt) {
    Start(0);
    Events().onGetMoney.Invoke(100, {});
    EXPECT_EQ(TextsOverFrames(2), (std::vector<std::string>{"25", "50"}));
    Events().onGetMoney.Invoke(100, {});
    EXPECT_EQ(TextsOverFrames(5), (std::vector<std::string>{"125", "150", "175", "200", "200"}));
}

TEST_F(GameRule, SpendingMoreThanTheBalanceLeavesZeroAndCountsDown) {
    Start(300);
    Events().onUnlockObjectByMoney.Invoke(500);
    EXPECT_EQ(stat.currentMoney, 0);
    EXPECT_EQ(SavedMoney(), 0);
    EXPECT_NE(StoredRecord().find("\"money\":0,"), std::string::npos);
    EXPECT_EQ(raised, std::vector<std::string>{"fluctuate"});
    ASSERT_EQ(tweens->tweens.size(), 1u); // spends count down through TweenSystem
    EXPECT_EQ(TextsOverFrames(5), (std::vector<std::string>{"225", "150", "75", "0", "0"}));
    EXPECT_TRUE(tweens->tweens.empty());
}

TEST_F(GameRule, UpgradeButtonsSpendTheirCurrentPrice) {
    UpgradeData addHuman, incomeUp;
    addHuman.currentMoney = 30;
    incomeUp.currentMoney = 200;
    stat.addHumanData = &addHuman;
    stat.incomeUpData = &incomeUp;
    Start(1000);
    Events().onAddCharacterButtonPushed.Invoke();
    EXPECT_EQ(stat.currentMoney, 970);
    Events().onIncomeUpButtonPushed.Invoke();
    EXPECT_EQ(stat.currentMoney, 770);
    EXPECT_EQ(SavedMoney(), 770);
}

TEST_F(GameRule, SpendingIsExactInSixtyFourBits) {
    struct Case {
        std::int64_t balance, price, left;
    };
    const std::int64_t p24 = std::int64_t{1} << 24, p40 = std::int64_t{1} << 40;
    // Through a 32-bit float each of these would come out wrong.
    for (Case c : {Case{p24 + 1, 1, p24}, Case{p24 + 3, 0, p24 + 3}, Case{p40 + 1, 1, p40},
                   Case{p40, 123456789, p40 - 123456789}, Case{p40 + 7, p40 + 8, 0}}) {
        SCOPED_TRACE(c.balance);
        Start(c.balance);
        rule->ConsumeMoney(c.price);
        EXPECT_EQ(stat.currentMoney, c.left);
        EXPECT_EQ(SavedMoney(), c.left);
        EXPECT_NE(StoredRecord().find("\"money\":" + std::to_string(c.left) + ","), std::string::npos);
    }
}

TEST_F(GameRule, AGainPopsUpItsAmountAtTheScreenPointOfTheWorldPosition) {
    Start(0);
    const glm::vec3 where{1.0f, 2.0f, 5.0f};
    Events().onGetMoney.Invoke(100, where);
    ASSERT_EQ(spawned.size(), 1u);
    auto* effect = spawned[0]->GetComponent<MoneyEffectComponent>();
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect, moneyEffectPrefab->FindComponent<MoneyEffectComponent>()); // a copy
    EXPECT_EQ(effect->moneyText->text, "$ +100");
    EXPECT_EQ(effect->rootTransform->transform->parent,
              stat.effectSpawnUI->effectSpawnRootTransform->transform);
    const glm::vec3 screen = stat.mainCamera->WorldToScreenPoint(where);
    const glm::vec2 placed = effect->rootTransform->GetScreenPosition();
    EXPECT_NEAR(placed.x, screen.x, 1e-3f);
    EXPECT_NEAR(placed.y, screen.y, 1e-3f);
}

// Late in a game several spots pay within moments: their pop-ups must stay readable. A quick
// gain beside a fresh pop-up adds into it (its own pop-up, still spawned, stays unseen); others
// that would cover a shown one are pushed up clear of it.
TEST_F(GameRule, PopUpsNearbyAddUpOrStandClearOfEachOther) {
    struct Step {
        int framesBefore;       // of 0.125 s
        glm::vec2 offset{0.0f}; // screen pixels from the first gain's spot
        int retire = -1;        // instead of a gain: the pop-up of that gain leaves (lifetime out)
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> shown; // the visible pop-ups' texts, in the order they opened
    };
    const std::vector<Case> cases = {
        {"one spot within the window", {{0}, {2, {10, 0}}, {2, {0, -10}}}, {"$ +300"}},
        {"one spot after the window", {{0}, {5}}, {"$ +100", "$ +100"}},
        {"two spots far apart", {{0}, {0, {200, 0}}}, {"$ +100", "$ +100"}},
        {"two spots apart but close enough to cover",
         {{0}, {1, {60, 10}}, {0, {-50, -5}}},
         {"$ +100", "$ +100", "$ +100"}},
        {"a retired pop-up is not added into", {{0}, {1, {}, 0}, {0}}, {"$ +100"}},
        // Past a few pop-ups' height a busy place's ladder stops: the next adds into one in its way.
        {"a ladder of pop-ups stops growing",
         {{0}, {1, {60, 10}}, {0, {-50, -5}}, {0, {60, -10}}, {0, {-40, 8}}, {0, {10, 20}}},
         {"$ +200", "$ +200", "$ +200"}},
        // The pool hands the unseen pop-up of the joined gain out again: it shows.
        {"a spot at the screen's edge", {{0, {-265, 0}}}, {"$ +100"}},
        {"an unseen pop-up handed out again shows",
         {{0}, {1}, {1, {}, 1}, {0, {300, 0}}},
         {"$ +200", "$ +100"}},
    };
    pooled = true;
    moneyEffectPrefab->FindComponent<MoneyEffectComponent>()->moneyText->fontSize = 28; // as shipped
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0);
        spawned.clear();
        poolSpawns = 0;
        const glm::vec3 first = stat.mainCamera->WorldToScreenPoint({0.0f, 0.0f, 0.0f});
        int gains = 0;
        for (const Step& step : c.steps) {
            Frames(step.framesBefore);
            if (step.retire >= 0) {
                Events().onRemovedEntity.Invoke(spawned[static_cast<std::size_t>(step.retire)]);
                continue;
            }
            const glm::vec2 spot = glm::vec2(first) + step.offset;
            Events().onGetMoney.Invoke(100, stat.mainCamera->ScreenToWorldPoint({spot, first.z}));
            ++gains;
        }
        EXPECT_EQ(poolSpawns, gains);
        EXPECT_EQ(static_cast<int>(spawned.size()), gains); // each announced
        EXPECT_EQ(stat.currentMoney, 100 * gains);          // the pop-ups change no money

        // Read now and again while they rise: a later pop-up must not catch up an earlier one.
        for (int frames : {0, 4}) {
            SCOPED_TRACE(frames);
            Frames(frames);
            std::vector<std::string> texts;
            std::vector<platform::Rect> inks;
            for (std::size_t i = 0; i < spawned.size(); ++i) {
                auto* effect = spawned[i]->GetComponent<MoneyEffectComponent>();
                const bool handedOutAgain = std::find(spawned.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                      spawned.end(), spawned[i]) != spawned.end();
                if (handedOutAgain || !spawned[i]->gameObject->ActiveSelf() || !effect->moneyText->enabled)
                    continue;
                texts.push_back(effect->moneyText->text);
                inks.push_back(effect->moneyText->ApproximateInkRect(effect->rootTransform->GetScreenRect()));
            }
            EXPECT_EQ(texts, c.shown);
            for (std::size_t a = 0; a < inks.size(); ++a) {
                EXPECT_GE(inks[a].x, 0.0f) << texts[a] << " is cut off";
                EXPECT_LE(inks[a].x + inks[a].width, 540.0f) << texts[a] << " is cut off";
                for (std::size_t b = a + 1; b < inks.size(); ++b) {
                    const platform::Rect &r = inks[a], &q = inks[b];
                    EXPECT_FALSE(r.x < q.x + q.width && q.x < r.x + r.width && r.y < q.y + q.height &&
                                 q.y < r.y + r.height)
                        << texts[a] << " covers " << texts[b];
                }
            }
        }
    }
}

// It rises for as long as it lives, and then stands.
TEST_F(GameRule, APopUpRisesFromItsSpotAndStops) {
    Start(0);
    Events().onGetMoney.Invoke(100, {});
    ASSERT_EQ(spawned.size(), 1u);
    const platform::RectTransform& root = *spawned[0]->GetComponent<MoneyEffectComponent>()->rootTransform;
    const float start = root.GetScreenPosition().y;
    std::vector<float> heights;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        heights.push_back(root.GetScreenPosition().y - start);
    }
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
    EXPECT_GT(heights[0], 0.0f);
    EXPECT_NEAR(heights[9], GameRuleSystem::popUpRise, 1e-3f); // 1.25 s: risen all the way
    EXPECT_EQ(heights[11], heights[9]);
}

TEST_F(GameRule, APopUpTemplateWithoutItsComponentShowsNothing) {
    moneyEffectPrefab->components.clear();
    Start(0);
    Events().onGetMoney.Invoke(100, {});
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(stat.currentMoney, 100);
    EXPECT_EQ((std::vector<std::string>{"vibrate light", "fluctuate"}), raised);
}

TEST_F(GameRule, TheBonusCountsUpWhileItsLabelCountsDown) {
    Start(250);
    // Paid and saved within the event, as the level-up that raises it is: no frame lies between.
    Events().onMoneyGetAnimation.Invoke(1000000);
    EXPECT_TRUE(rule->isFixedMoneyUI);
    EXPECT_EQ(stat.currentMoney, 1000250);
    EXPECT_EQ(SavedMoney(), 1000250);
    EXPECT_EQ(raised, std::vector<std::string>{"fluctuate"});
    Frames(1, 0.25f);
    EXPECT_EQ(stat.currentMoney, 1000250); // the routine animates the text only
    Frames(3, 0.25f);
    EXPECT_TRUE(spawned.empty()); // a wait of about one second first

    Frames(1, 0.25f);
    ASSERT_EQ(tweens->tweens.size(), 1u);
    // The label is taken from the pool but not announced.
    EXPECT_TRUE(spawned.empty());
    auto labels = scene.FindBehaviours<EntityComponent>();
    EntityComponent* labelObject = nullptr;
    for (auto* ec : labels)
        if (ec->FindComponent<BonusMoneyTextEffectComponent>()) labelObject = ec;
    ASSERT_NE(labelObject, nullptr);
    auto* label = labelObject->FindComponent<BonusMoneyTextEffectComponent>();
    EXPECT_EQ(label->rectTransform->transform->parent, ui->moneyText->transform);
    EXPECT_EQ(label->rectTransform->transform->localScale, glm::vec3(0.0f));
    EXPECT_EQ(label->rectTransform->anchoredPosition, glm::vec2(0.0f, -170.0f));
    EXPECT_EQ(label->text->text, "+ $937500");
    EXPECT_EQ(MoneyText(), "62.8K"); // 1000250 - 937500; the coin beside it is the only "$"

    Frames(7, 0.25f); // 2 s into the count
    EXPECT_EQ(label->text->text, "+ $500000");
    EXPECT_EQ(MoneyText(), "500.3K");
    Frames(8, 0.25f); // 4 s
    EXPECT_EQ(label->text->text, "+ $0");
    EXPECT_EQ(MoneyText(), "1.0M");
    Frames(1, 0.25f);
    EXPECT_EQ(label->text->text, "+ $0");
    EXPECT_TRUE(rule->isFixedMoneyUI);
    Frames(3, 0.25f);
    EXPECT_TRUE(removed.empty());
    Frames(1, 0.25f);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], labelObject->owner.get());
    EXPECT_FALSE(rule->isFixedMoneyUI);
    EXPECT_TRUE(tweens->tweens.empty());
    EXPECT_EQ(MoneyText(), "1.0M");
}

TEST_F(GameRule, AGainDuringTheBonusChangesTheBalanceButNotTheText) {
    Start(0);
    Events().onMoneyGetAnimation.Invoke(1000000);
    Frames(1, 0.25f);
    const std::string before = MoneyText();
    raised.clear();
    Events().onGetMoney.Invoke(100, {});
    EXPECT_EQ(stat.currentMoney, 1000100);
    EXPECT_EQ(SavedMoney(), 1000100);
    EXPECT_FALSE(rule->moneyTextAnimation); // no count-up of its own
    EXPECT_EQ(spawned.size(), 1u);          // the pop-up still shows
    EXPECT_EQ((std::vector<std::string>{"vibrate light", "fluctuate"}), raised);
    Frames(3, 0.25f);
    EXPECT_EQ(MoneyText(), before);
    Frames(17, 0.25f); // through the count-down: the bonus text includes the gain
    EXPECT_EQ(MoneyText(), "1.0M");
    EXPECT_EQ(stat.currentMoney, 1000100);
}

TEST_F(GameRule, PerSecondTextAveragesTheLastTenSecondsOneIntervalLate) {
    Start(0);
    // Three frames of 0.5 s: the update comes once more than a second has passed.
    Events().onGetMoney.Invoke(100, {});
    Frames(2, 0.5f);
    EXPECT_EQ(ui->moneyPerSecText->text, "");
    Frames(1, 0.5f);
    EXPECT_EQ(ui->moneyPerSecText->text, "$ 0.0 / s");
    EXPECT_EQ(rule->getMoneyAmountInInterval, 0);
    Events().onGetMoney.Invoke(100, {});
    Frames(3, 0.5f);
    EXPECT_EQ(ui->moneyPerSecText->text, "$ 10.0 / s");
    EXPECT_EQ(rule->getMoneyAmountOnSecond.size(), 10u);
    EXPECT_EQ(rule->getMoneyAmountOnSecond.back(), 100.0f);
}

TEST_F(GameRule, TapsBoostUpToTheCapAndTheBoostDecays) {
    Start(0);
    for (int i = 0; i < 30; ++i)
        Events().onOneTouchBegin.Invoke({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(stat.currentBaseSpeed, 2.5f, 1e-5f); // thirty float steps of 0.05 fall just short
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "boost"), 30);
    for (int i = 0; i < 5; ++i)
        Events().onOneTouchBegin.Invoke({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(stat.currentBaseSpeed, 2.5f);
    Frames(1, 1.0f);
    EXPECT_FLOAT_EQ(stat.currentBaseSpeed, 2.0f);
    Frames(4, 0.5f);
    EXPECT_FLOAT_EQ(stat.currentBaseSpeed, 1.0f);
    Frames(1, 0.5f);
    EXPECT_EQ(stat.currentBaseSpeed, 1.0f); // never below the default
}

class GameRuleTouch : public GameRule {
protected:
    Entity* boxEntity = nullptr;
    platform::Collider* boxCollider = nullptr;
    platform::Collider* bareCollider = nullptr;
    const glm::vec3 centre{270.0f, 480.0f, 0.0f};    // the box
    const glm::vec3 corner{10.0f, 10.0f, 0.0f};      // nothing
    const glm::vec3 rightSide{500.0f, 480.0f, 0.0f}; // a collider without an entity

    void SetUp() override {
        GameRule::SetUp();
        platform::SceneObject* box = scene.CreateObject("Box");
        box->layer = touchLayer;
        boxCollider = box->AddBehaviour<platform::BoxCollider>();
        boxEntity = box->AddBehaviour<EntityComponent>()->ToEntity();
        platform::SceneObject* bare = scene.CreateObject("Bare");
        bare->layer = putLayer;
        bare->transform.localPosition = {4.0f, 0.0f, 0.0f};
        bare->transform.localScale = {2.0f, 2.0f, 2.0f};
        bareCollider = bare->AddBehaviour<platform::BoxCollider>();
        Start(0);
    }
};

TEST_F(GameRuleTouch, TouchBeginReportsOnlyEntitiesOnTouchableLayers) {
    stat.touchableLayerMask.value = (1 << touchLayer) | (1 << putLayer);
    Events().onOneTouchBegin.Invoke(centre);
    ASSERT_EQ(touchBegins.size(), 1u);
    EXPECT_EQ(touchBegins[0].entity, boxEntity);
    EXPECT_EQ(touchBegins[0].position, centre);
    EXPECT_EQ(touchBegins[0].hit.collider, boxCollider);
    EXPECT_NEAR(touchBegins[0].hit.point.z, -0.5f, 1e-4f);

    // Empty ground, a collider without an entity, an entity off the touchable layers.
    Events().onOneTouchBegin.Invoke(corner);
    Events().onOneTouchBegin.Invoke(rightSide);
    stat.touchableLayerMask.value = 1 << putLayer;
    Events().onOneTouchBegin.Invoke(centre);
    EXPECT_EQ(touchBegins.size(), 1u);
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "boost"), 4); // every touch boosts
}

TEST_F(GameRuleTouch, TouchEndAlwaysAnswersOnThePutableLayers) {
    boxEntity->gameObject->layer = putLayer;
    Events().onOneTouchEnded.Invoke(centre);
    Events().onOneTouchEnded.Invoke(corner);
    Events().onOneTouchEnded.Invoke(rightSide);
    stat.maxCastDistance = 5.0f; // the box lies 9.5 away
    Events().onOneTouchEnded.Invoke(centre);
    ASSERT_EQ(touchEnds.size(), 4u);
    EXPECT_EQ(touchEnds[0].entity, boxEntity);
    EXPECT_EQ(touchEnds[0].hit.collider, boxCollider);
    EXPECT_EQ(touchEnds[1].entity, nullptr);
    EXPECT_FALSE(touchEnds[1].hit);
    EXPECT_EQ(touchEnds[1].position, corner);
    EXPECT_EQ(touchEnds[2].entity, nullptr);
    EXPECT_EQ(touchEnds[2].hit.collider, bareCollider);
    EXPECT_EQ(touchEnds[3].entity, nullptr);
    EXPECT_FALSE(touchEnds[3].hit);
    EXPECT_TRUE(raised.empty()); // no boost on touch end
}

TEST_F(GameRule, TapEffectsFollowTheEaseOutCurve) {
    Start(0);
    platform::SceneObject* o = scene.CreateObject("Tap");
    auto* ec = o->AddBehaviour<EntityComponent>();
    auto tap = std::make_unique<TapEffectComponent>();
    tap->tapEffectRenderer = o->AddBehaviour<platform::MeshRenderer>();
    TapEffectComponent* effect = tap.get();
    ec->components.push_back(std::move(tap));
    Events().onSpawnedEntity.Invoke(ec->ToEntity());
    stat.tapEffectSpeedPower = 0.5f;
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(effect->proceed, 0.25f);
    // The curve runs from 0 to 2 over [0, 1].
    EXPECT_FLOAT_EQ(effect->tapEffectRenderer->PropertyBlock().GetFloat("_AnimateTime"), 0.5f);
    EXPECT_EQ(GameRuleSystem::animationTimeParam, platform::Shader::PropertyToID("_AnimateTime"));
}

TEST_F(GameRule, AreaMoveButtons) {
    Start(0);
    // No left neighbour: nothing happens, the buttons stay as they were.
    stat.currentArea = areas[0];
    ui->rightAreaMoveButton->gameObject->SetActive(false);
    rule->OnClickAreaMoveButton(true);
    EXPECT_TRUE(areaMoves.empty());
    EXPECT_FALSE(rule->isAreaMoving);
    EXPECT_TRUE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
    EXPECT_FALSE(ui->rightAreaMoveButton->gameObject->ActiveSelf());

    // A move hides both buttons; a click while moving is ignored.
    rule->OnClickAreaMoveButton(false);
    EXPECT_EQ(areaMoves, std::vector<Area*>{areas[1]});
    EXPECT_TRUE(rule->isAreaMoving);
    EXPECT_FALSE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
    EXPECT_FALSE(ui->rightAreaMoveButton->gameObject->ActiveSelf());
    rule->OnClickAreaMoveButton(false);
    EXPECT_EQ(areaMoves.size(), 1u);

    // Arriving shows the buttons that lead somewhere.
    Events().onFinishedAreaMovement.Invoke(areas[2]);
    EXPECT_EQ(stat.currentArea, areas[2]);
    EXPECT_FALSE(rule->isAreaMoving);
    EXPECT_TRUE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
    EXPECT_FALSE(ui->rightAreaMoveButton->gameObject->ActiveSelf());
    rule->OnClickAreaMoveButton(true);
    EXPECT_EQ(areaMoves.back(), areas[1]);
    Events().onFinishedAreaMovement.Invoke(areas[1]);
    EXPECT_TRUE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
    EXPECT_TRUE(ui->rightAreaMoveButton->gameObject->ActiveSelf());

    // The buttons follow only the current area.
    rule->UpdateAreaMoveButtons(areas[0]);
    EXPECT_TRUE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
}

// An area's lock entity: an ObjectLockComponent in the given state, or none at all.
EntityComponent* AreaLock(platform::Scene& scene, const std::string& name, std::optional<bool> isLock) {
    auto* ec = scene.CreateObject(name)->AddBehaviour<EntityComponent>();
    if (isLock) {
        auto lock = std::make_unique<ObjectLockComponent>();
        lock->isLock = *isLock;
        ec->components.push_back(std::move(lock));
    }
    return ec;
}

TEST_F(GameRule, AnAreaIsOpenUnlessItsLockIsClosed) {
    struct Case {
        const char* name;
        bool hasLock;
        std::optional<bool> isLock; // the lock entity's component; none: it has no lock component
        bool open;
    };
    const std::vector<Case> cases = {
        {"no lock", false, std::nullopt, true},
        {"an opened lock", true, false, true},
        {"a closed lock", true, true, false},
        {"a lock entity without a lock component", true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        areas[0]->lock = c.hasLock ? AreaLock(scene, c.name, c.isLock) : nullptr;
        EXPECT_EQ(GameRuleSystem::IsAreaOpen(areas[0]), c.open);
    }
    EXPECT_FALSE(GameRuleSystem::IsAreaOpen(nullptr)) << "no neighbour";
}

// 0 - 1 - 2 with area 2 locked: from 1 only the left button shows until the lock opens; then the
// right button's press starts the move to 2.
TEST_F(GameRule, AreaButtonsLeadOnlyToOpenNeighboursAndTheirPressesMove) {
    areas[0]->lock = AreaLock(scene, "OpenLock", false);
    areas[2]->lock = AreaLock(scene, "ClosedLock", true);
    ObjectLockComponent* lock = areas[2]->lock->FindComponent<ObjectLockComponent>();
    for (AreaMoveButton* b : {ui->leftAreaMoveButton, ui->rightAreaMoveButton}) {
        b->button = b->gameObject->AddBehaviour<platform::Button>();
        b->Awake(); // wired as the scene wires it once its fields are set
    }
    Start(0);
    EXPECT_TRUE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
    EXPECT_FALSE(ui->rightAreaMoveButton->gameObject->ActiveSelf());
    ui->rightAreaMoveButton->button->onPress.Invoke(); // pressed anyway: a closed area is no target
    EXPECT_TRUE(areaMoves.empty());
    EXPECT_FALSE(rule->isAreaMoving);

    lock->isLock = false;
    Events().onUnlockObject.Invoke();
    EXPECT_TRUE(ui->rightAreaMoveButton->gameObject->ActiveSelf());
    ui->rightAreaMoveButton->button->onPress.Invoke();
    EXPECT_EQ(areaMoves, std::vector<Area*>{areas[2]});
    EXPECT_FALSE(ui->rightAreaMoveButton->gameObject->ActiveSelf());

    Events().onFinishedAreaMovement.Invoke(areas[2]);
    EXPECT_TRUE(ui->leftAreaMoveButton->gameObject->ActiveSelf());
    EXPECT_FALSE(ui->rightAreaMoveButton->gameObject->ActiveSelf()); // no neighbour there
    ui->leftAreaMoveButton->button->onPress.Invoke();
    EXPECT_EQ(areaMoves.back(), areas[1]);
}

} // namespace
