#include "economy/UpgradeSystem.h"
#include "economy/RefusedTap.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradeData.h"
#include "economy/UpgradeUI.h"

#include "characters/CharacterComponent.h"
#include "economy/GameRuleSystem.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/Engine.h"
#include "platform/EngineTypes.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/ContentError.h"
#include "platform/input/Input.h"
#include "platform/input/InstallInput.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/storage/PersistentStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "runtime/GameMainUpdater.h"
#include "runtime/MasterSystem.h"
#include "services/TweenSystem.h"
#include "shell/GameTypes.h"
#include "shell/Singleton.h"

#include <deque>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();

ConsumeData Rule(ApplyType type, float number, int startLevel = 0) {
    ConsumeData rule;
    rule.applyType = type;
    rule.applyNumber = number;
    rule.applyStartNumber = startLevel;
    return rule;
}

void SetLine(UpgradeData& data, int initMoney, std::vector<ConsumeData> rules, int limitMoney = -1) {
    data.initMoney = initMoney;
    data.consumeDatas = std::move(rules);
    data.limitMoney = limitMoney;
    data.currentMoney = initMoney;
}

// --- Prices ------------------------------------------------------------------------------------

struct PriceCase {
    const char* name;
    int initMoney;
    std::vector<ConsumeData> rules;
    int limitMoney;
    std::vector<int> shown; // the price before any purchase, then after each
};

void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<PriceCase> PriceCases() {
    ConsumeData curve = Rule(ApplyType::Curve, 0.0f);
    curve.curve = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f); // +1 % per level
    return {
        {"MultiplyFromLevelZero", 100, {Rule(ApplyType::Multiply, 1.5f)}, -1, {100, 150, 225}},
        {"AdditionFromLevelOne", 100, {Rule(ApplyType::Addition, 50.0f, 1)}, -1, {100, 150, 200}},
        {"CapWithDoubling", 100, {Rule(ApplyType::Multiply, 2.0f)}, 500, {100, 200, 400, 500, 500}},
        {"CapBelowTheStartPrice", 600, {Rule(ApplyType::Multiply, 2.0f)}, 500, {600, 500, 500}},
        // Rules compound in list order: (100 + 10) x 2, then (220 + 10) x 2.
        {"RulesInListOrder",
         100,
         {Rule(ApplyType::Addition, 10.9f), Rule(ApplyType::Multiply, 2.0f)},
         -1,
         {100, 220, 460}},
        {"MultiplyFromLevelTwo", 100, {Rule(ApplyType::Multiply, 2.0f, 2)}, -1, {100, 100, 200, 400}},
        {"CurveOfTheLevel", 100, {curve}, -1, {100, 101, 103, 106}},
    };
}

class Price : public ::testing::TestWithParam<PriceCase> {};

// A purchase applies its new count as the level; a restart with that count must show the same.
TEST_P(Price, StepsByPurchaseAndRestartsAtTheShownPrice) {
    const PriceCase& c = GetParam();
    UpgradeData data;
    SetLine(data, c.initMoney, c.rules, c.limitMoney);
    std::vector<int> shown{data.currentMoney};
    for (size_t level = 1; level < c.shown.size(); ++level) {
        UpgradeSystem::ApplyUpgrade(data, static_cast<int>(level));
        shown.push_back(data.currentMoney);
    }
    EXPECT_EQ(shown, c.shown);

    for (size_t purchases = 0; purchases < c.shown.size(); ++purchases) {
        UpgradeData restarted;
        SetLine(restarted, c.initMoney, c.rules, c.limitMoney);
        restarted.currentMoney = 12345; // whatever the last run left on the asset
        UpgradeSystem::RebuildPrice(restarted, static_cast<int>(purchases));
        EXPECT_EQ(restarted.currentMoney, c.shown[purchases]) << "after a restart with " << purchases;
    }
}

INSTANTIATE_TEST_SUITE_P(Upgrades, Price, ::testing::ValuesIn(PriceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PriceSaturation, NoRuleWrapsThePricePastTheIntRange) {
    ConsumeData steep = Rule(ApplyType::Curve, 0.0f);
    steep.curve = platform::AnimationCurve::Constant(0.0f, 1.0f, 1e30f);
    const std::vector<ConsumeData> rules[] = {
        {Rule(ApplyType::Multiply, 3.0f)},
        {Rule(ApplyType::Addition, 1.5e9f)},
        {Rule(ApplyType::Addition, 3e38f)},
        {steep},
    };
    for (const auto& rule : rules) {
        UpgradeData data;
        SetLine(data, 1000, rule);
        for (int level = 1; level <= 40; ++level) {
            UpgradeSystem::ApplyUpgrade(data, level);
            ASSERT_GT(data.currentMoney, 0) << "level " << level;
        }
        EXPECT_EQ(data.currentMoney, intMax);
    }
}

TEST(PriceRebuild, AHugeSavedCountAtTheCapStopsAtOnce) {
    UpgradeData data;
    SetLine(data, 100, {Rule(ApplyType::Multiply, 2.0f)}, 500);
    UpgradeSystem::RebuildPrice(data, intMax); // a damaged record must not hang the start
    EXPECT_EQ(data.currentMoney, 500);
}

struct RebuildCase {
    const char* name;
    int initMoney;
    std::vector<ConsumeData> rules;
    int limitMoney;
    std::vector<std::pair<int, int>> far; // saved counts no one walks level by level, and their price
};

std::vector<RebuildCase> RebuildCases() {
    ConsumeData rising = Rule(ApplyType::Curve, 0.0f, 3);
    rising.curve = platform::AnimationCurve::Linear(0.0f, 0.0f, 2.5f, 1.0f); // then x2 from level 250
    ConsumeData flat = Rule(ApplyType::Curve, 0.0f);
    flat.curve = platform::AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 0.0f); // settles at x1
    return {
        {"Multiply", 100, {Rule(ApplyType::Multiply, 1.5f)}, -1, {{intMax, intMax}}},
        {"Addition",
         100,
         {Rule(ApplyType::Addition, 50.0f, 1)},
         -1,
         {{40000000, 2000000100}, {intMax, intMax}}},
        {"Subtraction",
         100,
         {Rule(ApplyType::Addition, -7.0f)},
         -1,
         {{300000000, -2099999900}, {intMax, std::numeric_limits<int>::min()}}},
        {"AddThenTakeBack",
         100,
         {Rule(ApplyType::Addition, 1000.0f), Rule(ApplyType::Addition, -999.0f)},
         -1,
         {{intMax - 100, intMax - 999}, {intMax, intMax - 999}}},
        // A factor of exactly 1 is exact below 2^24; above it the float's rounding stalls the climb.
        {"TimesOneThenAdd",
         100,
         {Rule(ApplyType::Multiply, 1.0f), Rule(ApplyType::Addition, 3.0f)},
         -1,
         {{5000000, 15000100}, {intMax, 67108867}}},
        {"HalfThenAdd",
         1000000,
         {Rule(ApplyType::Multiply, 0.5f), Rule(ApplyType::Addition, 100.0f)},
         -1,
         {{intMax, 200}}},
        {"Negate", 100, {Rule(ApplyType::Multiply, -1.0f)}, -1, {{intMax, -100}, {intMax - 1, 100}}},
        {"LateRule",
         100,
         {Rule(ApplyType::Multiply, 2.0f, 2000000000)},
         -1,
         {{2000000002, 800}, {intMax, intMax}}},
        {"CurveFromLevelThree", 100, {rising}, -1, {{intMax, intMax}}},
        {"CurveThatSettlesAtOne", 100, {flat, Rule(ApplyType::Addition, 1.0f)}, -1, {}},
        {"AdditionUnderACap", 100, {Rule(ApplyType::Addition, 50.0f)}, 1000000, {{intMax, 1000000}}},
    };
}

// The rebuild repeats a level's step at once where the steps do not change, and stops where a
// price saturates; it must give exactly what the purchases one by one give.
TEST(PriceRebuild, EqualsTheLevelByLevelPriceAndEndsOnAHugeSavedCount) {
    for (const RebuildCase& c : RebuildCases()) {
        SCOPED_TRACE(c.name);
        UpgradeData stepped;
        SetLine(stepped, c.initMoney, c.rules, c.limitMoney);
        for (int purchases = 0; purchases <= 1200; ++purchases) {
            if (purchases > 0) UpgradeSystem::ApplyUpgrade(stepped, purchases);
            UpgradeData rebuilt;
            SetLine(rebuilt, c.initMoney, c.rules, c.limitMoney);
            UpgradeSystem::RebuildPrice(rebuilt, purchases);
            ASSERT_EQ(rebuilt.currentMoney, stepped.currentMoney) << "after " << purchases;
        }
        for (auto [purchases, price] : c.far) {
            UpgradeData rebuilt;
            SetLine(rebuilt, c.initMoney, c.rules, c.limitMoney);
            UpgradeSystem::RebuildPrice(rebuilt, purchases);
            EXPECT_EQ(rebuilt.currentMoney, price) << "after " << purchases;
        }
    }
}

// --- The upgrade panel -------------------------------------------------------------------------

// A 540 x 960 screen with the upgrade panel: the add-worker, income and merge buttons side by
// side, each with its price label. Systems: TweenSystem, GameRuleSystem (takes the money) and
// UpgradeSystem, in the game's order; a stand-in for the characters counts the added workers.
// The engine drives frames, so presses go through the event system as a finger's do.
class Upgrades : public ::testing::Test {
protected:
    static constexpr float dt = 1.0f / 256.0f; // exact in binary: hold times add up without drift

    std::filesystem::path folder;
    std::unique_ptr<platform::PersistentStore> store;
    ResourcesData resources;
    platform::Engine engine;
    platform::Scene* scene = nullptr;
    GameStat stat;
    UpgradeData addHuman, incomeUp;
    UpgradeUI* panel = nullptr;
    UpgradeButton* addButton = nullptr;
    UpgradeButton* incomeButton = nullptr;
    UpgradeButton* mergeButton = nullptr;
    platform::SceneObject* incomeEffect = nullptr;
    Tamsel::GameMainUpdater* updater = nullptr;
    std::unique_ptr<Tamsel::MasterSystem> master;
    UpgradeSystem* upgrades = nullptr;

    int frame = 0;
    std::vector<int> workerFrames; // the frame of each added worker
    int incomePurchases = 0;
    int merges = 0;

    void SetUp() override {
        InitGameTypeNumbers();
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        platform::Input::Reset();
        platform::Screen::SetSize(540, 960);
        folder = std::filesystem::temp_directory_path() /
                 ("mergewood-upgrades-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        store = std::make_unique<platform::PersistentStore>(folder);
        Singleton::store = store.get();
        Singleton::instance = std::make_unique<Singleton>();
        // The systems get the data and the record as the shell hands them; the Singleton commits.
        stat.resourceData = &resources;
        stat.saveData = &Singleton::instance->saveData;
        stat.onSaveRecord = [] { Singleton::instance->Save(); };

        SetLine(addHuman, 100, {Rule(ApplyType::Multiply, 2.0f)});
        SetLine(incomeUp, 150, {Rule(ApplyType::Addition, 50.0f)});
        stat.addHumanData = &addHuman;
        stat.incomeUpData = &incomeUp;
        stat.numberUnits = {"K", "M", "B", "T"};

        platform::InstallAnimation(engine);
        scene = &engine.SetScene(std::make_unique<platform::Scene>("upgrades"));
        platform::InstallInput(engine);
        scene->BeginBatch(); // the buttons wire themselves when awoken, once their fields are set
        scene->CreateObject("EventSystem")->AddBehaviour<platform::EventSystem>();
        platform::SceneObject* canvas = scene->CreateObject("Canvas");
        canvas->AddBehaviour<platform::Canvas>();
        canvas->AddBehaviour<platform::RectTransform>();
        panel = canvas->AddBehaviour<UpgradeUI>();
        addButton = MakeButton(canvas, "AddWorker", UpgradeType::AddCharacter, -170.0f);
        incomeButton = MakeButton(canvas, "Income", UpgradeType::Incomeup, 0.0f);
        mergeButton = MakeButton(canvas, "Merge", UpgradeType::Merge, 170.0f);
        incomeEffect = scene->CreateObject("IncomeEffect", &canvas->transform);
        panel->incomeupAnimator = incomeEffect;
        updater = scene->CreateObject("Updater")->AddBehaviour<Tamsel::GameMainUpdater>();
        scene->EndBatch();
        stat.upgradeUI = panel;
    }

    void TearDown() override {
        master.reset();
        platform::Input::Reset();
        Singleton::instance.reset();
        Singleton::store = nullptr;
        store.reset();
        std::filesystem::remove_all(folder);
    }

    UpgradeButton* MakeButton(platform::SceneObject* canvas, const std::string& name, UpgradeType type,
                              float x) {
        platform::SceneObject* o = scene->CreateObject(name, &canvas->transform);
        auto* rect = o->AddBehaviour<platform::RectTransform>();
        rect->sizeDelta = {120.0f, 80.0f};
        rect->anchoredPosition = {x, 0.0f};
        o->AddBehaviour<platform::Image>();
        auto* upgrade = o->AddBehaviour<UpgradeButton>();
        upgrade->button = o->AddBehaviour<platform::Button>();
        upgrade->upgradeType = type;
        upgrade->text = scene->CreateObject(name + "Text", &o->transform)->AddBehaviour<platform::Text>();
        panel->upgradeButtons.push_back(upgrade);
        return upgrade;
    }

    // Builds the systems over the record as the test left it and loads them, as a start does.
    void Start(std::int64_t money) {
        stat.currentMoney = money;
        Singleton::instance->saveData.money = money;
        std::vector<std::unique_ptr<Tamsel::AGameSystem>> systems;
        systems.push_back(std::make_unique<TweenSystem>());
        systems.push_back(std::make_unique<GameRuleSystem>());
        systems.push_back(std::make_unique<UpgradeSystem>());
        master = std::make_unique<Tamsel::MasterSystem>(&stat, std::move(systems), scene);
        upgrades = static_cast<UpgradeSystem*>(master->systems[2].get());
        Tamsel::GameEvent& e = *master->gameEvent;
        e.onAddCharacterButtonPushed += [this] { workerFrames.push_back(frame); };
        e.onIncomeUpButtonPushed += [this] { ++incomePurchases; };
        e.onMergeCharacterButtonPushed += [this] { ++merges; };
        master->OnLoaded();
        updater->masterSystem = master.get();
    }

    void Frame(std::vector<platform::InputEvent> events = {}, float delta = dt) {
        for (auto& e : events)
            platform::Input::Queue(e);
        ++frame;
        engine.Frame(delta);
    }
    void Frames(int count, float delta = dt) {
        for (int i = 0; i < count; ++i)
            Frame({}, delta);
    }

    static glm::vec2 Centre(const UpgradeButton* b) {
        return {
            270.0f +
                b->button->transform->gameObject->GetBehaviour<platform::RectTransform>()->anchoredPosition.x,
            480.0f};
    }
    void Press(const UpgradeButton* b, int finger = 0) {
        Frame({platform::InputEvent::Down(finger, Centre(b))});
    }
    void Release(const UpgradeButton* b, int finger = 0) {
        Frame({platform::InputEvent::Up(finger, Centre(b))});
    }
    void Tap(const UpgradeButton* b) {
        Press(b);
        Release(b);
    }

    int Workers() const { return static_cast<int>(workerFrames.size()); }
    const SaveData& Record() const { return Singleton::instance->saveData; }
    void EarnMoney(int amount) { master->gameEvent->onGetMoney.Invoke(amount, glm::vec3(0.0f)); }
};

TEST_F(Upgrades, LoadShowsEachPriceAndEnablesWhatTheBalanceCovers) {
    Singleton::instance->saveData.humanLevel = 2; // 100 -> 200 -> 400
    Start(300);
    EXPECT_EQ(addHuman.currentMoney, 400);
    EXPECT_EQ(addButton->text->text, "$ 400");
    EXPECT_FALSE(addButton->IsEnabled());
    EXPECT_EQ(incomeButton->text->text, "$ 150");
    EXPECT_TRUE(incomeButton->IsEnabled());
    EXPECT_FALSE(mergeButton->IsEnabled()); // no workers to merge
    EXPECT_EQ(mergeButton->text->text, "");
}

// The balance 250 with a doubling price: one purchase leaves 150 against a price of 200, so the
// button greys at once and a second press buys nothing.
TEST_F(Upgrades, APurchaseNeverCostsMoreThanTheBalance) {
    Start(250);
    Tap(addButton);
    EXPECT_EQ(stat.currentMoney, 150);
    EXPECT_EQ(Workers(), 1);
    EXPECT_EQ(Record().humanLevel, 1);
    EXPECT_EQ(addButton->text->text, "$ 200");
    EXPECT_FALSE(addButton->IsEnabled());
    EXPECT_TRUE(incomeButton->IsEnabled()); // 150 still buys the income line

    Tap(addButton);
    addButton->OnButtonDown(); // even a press past the greyed button
    addButton->OnButtonUp();
    EXPECT_EQ(stat.currentMoney, 150);
    EXPECT_EQ(Workers(), 1);
    EXPECT_EQ(Record().humanLevel, 1);
}

TEST_F(Upgrades, PressesThatBuyNothing) {
    Start(100);
    Tap(incomeButton); // 150 is out of reach
    EXPECT_EQ(incomePurchases, 0);

    stat.isOperatable = false;
    Tap(addButton);
    EXPECT_EQ(Workers(), 0);
    stat.isOperatable = true;

    EarnMoney(1000);
    Press(addButton, 0);      // a hold under way...
    Press(incomeButton, 1);   // ...ignores a second finger's press
    Release(incomeButton, 1); // and that finger's release does not end it
    Frames(static_cast<int>(0.5f / dt));
    Release(addButton, 0);
    EXPECT_EQ(incomePurchases, 0);
    EXPECT_EQ(Workers(), 2); // the press and one repeat
    EXPECT_EQ(stat.currentMoney, 1100 - 100 - 200);
    EXPECT_EQ(Singleton::instance->saveData.money, stat.currentMoney);
}

// Repeats come 0.5 s after the press, then 0.45, 0.40, ... down to 0.05 s, where they stay.
TEST_F(Upgrades, HoldingAddWorkerRepeatsFasterAndFaster) {
    SetLine(addHuman, 10, {});
    Start(1000000);
    Press(addButton);
    Frames(static_cast<int>(5.0f / dt));
    Release(addButton);
    const int bought = Workers();
    Frames(static_cast<int>(1.0f / dt));
    EXPECT_EQ(Workers(), bought) << "the release ends the hold";

    const std::vector<float> periods{0.5f, 0.45f, 0.4f, 0.35f, 0.3f,  0.25f,
                                     0.2f, 0.15f, 0.1f, 0.05f, 0.05f, 0.05f};
    ASSERT_GT(workerFrames.size(), periods.size() + 1);
    for (size_t i = 0; i < periods.size(); ++i) {
        const float interval = static_cast<float>(workerFrames[i + 1] - workerFrames[i]) * dt;
        EXPECT_NEAR(interval, periods[i], dt) << "repeat " << i + 1;
    }
    EXPECT_EQ(Record().humanLevel, bought);
}

TEST_F(Upgrades, AHoldRepeatsAtMostOncePerFrame) {
    SetLine(addHuman, 10, {});
    Start(1000000);
    Press(addButton);
    Frames(3, 5.0f); // each frame is ten periods long
    EXPECT_EQ(Workers(), 4);
}

TEST_F(Upgrades, HoldingIncomeBuysOnce) {
    Start(10000);
    Press(incomeButton);
    Frames(static_cast<int>(3.0f / dt));
    Release(incomeButton);
    EXPECT_EQ(incomePurchases, 1);
    EXPECT_EQ(Record().incomeLevel, 1);
    EXPECT_EQ(stat.currentMoney, 10000 - 150);
    EXPECT_EQ(incomeButton->text->text, "$ 200");
}

// With 350: the press buys at 100, the first repeat at 200; 400 is out of reach, so the hold
// waits, and goes on when money arrives.
TEST_F(Upgrades, AHoldPausesWhileThePriceIsOutOfReach) {
    Start(350);
    Press(addButton);
    Frames(static_cast<int>(0.5f / dt));
    EXPECT_EQ(Workers(), 2);
    EXPECT_EQ(stat.currentMoney, 50);
    EXPECT_FALSE(addButton->IsEnabled());
    Frames(static_cast<int>(2.0f / dt));
    EXPECT_EQ(Workers(), 2);

    EarnMoney(400);
    EXPECT_TRUE(addButton->IsEnabled());
    Frames(static_cast<int>(0.5f / dt));
    EXPECT_EQ(Workers(), 3);
    EXPECT_EQ(stat.currentMoney, 50);
    EXPECT_EQ(addButton->text->text, "$ 800");
    Release(addButton);
}

TEST_F(Upgrades, ALongHoldOnAMultiplyingPriceSaturates) {
    SetLine(addHuman, 100, {Rule(ApplyType::Multiply, 4.0f)});
    Start(std::numeric_limits<std::int64_t>::max() / 2);
    Press(addButton);
    Frames(static_cast<int>(6.0f / dt));
    Release(addButton);
    ASSERT_GT(Workers(), 20); // 100 x 4^16 is past the int range
    EXPECT_EQ(addHuman.currentMoney, intMax);
    EXPECT_EQ(addButton->text->text, "$ 2.1B");
    EXPECT_GT(stat.currentMoney, 0);
}

TEST_F(Upgrades, TheIncomeAnimationStartsOverAtEachPurchase) {
    const auto* entry = platform::DataAssetRegistry::Find("AnimatorController");
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<platform::DataAsset> controller = entry->create();
    platform::ReadContext ctx;
    ctx.file = "IncomeUp.json";
    entry->read(*controller, nlohmann::json::parse(R"({"layers": [{"name": "Base", "defaultState": "Pop",
        "states": [{"name": "Pop", "length": 1}]}]})"),
                ctx);
    auto* animator = incomeEffect->AddBehaviour<platform::Animator>();
    animator->controller = static_cast<platform::AnimatorController*>(controller.get());
    Start(1000);
    Frames(static_cast<int>(0.5f / dt));
    ASSERT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 2 * dt);

    Press(incomeButton);
    EXPECT_TRUE(incomeEffect->ActiveSelf());
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.0f, 2 * dt);
    Release(incomeButton);
}

// The price after a restart equals the price shown before it, also for a rule that starts
// above level 0: the purchases' levels are replayed.
TEST_F(Upgrades, ARestartShowsThePriceShownBeforeIt) {
    SetLine(addHuman, 100, {Rule(ApplyType::Addition, 50.0f, 1)});
    Start(1000);
    Tap(addButton);
    Tap(addButton);
    ASSERT_EQ(addButton->text->text, "$ 200");
    const std::string stored = store->Get(Singleton::SaveDataPath).value_or("");
    EXPECT_THAT(stored, ::testing::HasSubstr("\"humanLevel\":2"));

    updater->masterSystem = nullptr;
    master.reset();
    addHuman.currentMoney = 0; // the asset's run-time price is not saved
    std::optional<SaveData> restored = SaveData::FromJson(stored);
    ASSERT_TRUE(restored);
    Singleton::instance->saveData = *restored;
    Start(Record().money);
    EXPECT_EQ(addHuman.currentMoney, 200);
    EXPECT_EQ(addButton->text->text, "$ 200");
}

TEST_F(Upgrades, TheMergeButtonFollowsTheWorkersAndRepeatsWhileHeld) {
    MergeableType kind;
    Tamsel::EntityComponent nextLevel; // a kind without a next level never pairs
    kind.nextPrefab = &nextLevel;
    resources.mergeableTypes = {&kind};
    CharacterComponent a, b;
    a.characterType = b.characterType = &kind;
    stat.characterComponents = {&a, &b};
    b.currentState = CharacterState::Hold; // a held worker does not count
    Start(0);
    EXPECT_FALSE(mergeButton->IsEnabled());

    b.currentState = CharacterState::Free;
    master->gameEvent->onChangedCharactersCondition.Invoke();
    EXPECT_TRUE(mergeButton->IsEnabled());
    Press(mergeButton);
    Frames(static_cast<int>(0.5f / dt));
    Release(mergeButton);
    EXPECT_EQ(merges, 2); // merging costs nothing and repeats like adding a worker
    EXPECT_EQ(stat.currentMoney, 0);

    mergeButton->forceInteractive = false;
    master->gameEvent->onChangedCharactersCondition.Invoke();
    EXPECT_FALSE(mergeButton->IsEnabled());
}

TEST_F(Upgrades, AForcedStateHoldsUntilTheMoneyChanges) {
    Start(1000);
    master->gameEvent->onForceInteractiveButton.Invoke({UpgradeType::AddCharacter, UpgradeType::Merge},
                                                       false);
    EXPECT_FALSE(addButton->forceInteractive);
    EXPECT_FALSE(addButton->IsEnabled());
    EXPECT_TRUE(incomeButton->IsEnabled());
    Tap(addButton);
    EXPECT_EQ(Workers(), 0);

    // The balance's refresh does not consult it: a tutorial forces again after money changes.
    EarnMoney(10);
    EXPECT_TRUE(addButton->IsEnabled());
    master->gameEvent->onForceInteractiveButton.Invoke({UpgradeType::AddCharacter}, true);
    EXPECT_TRUE(addButton->forceInteractive);
    EXPECT_TRUE(addButton->IsEnabled());
}

TEST_F(Upgrades, GetUpgradeButtonFindsTheFirstOfAKind) {
    panel->upgradeButtons.insert(panel->upgradeButtons.begin(), nullptr);
    EXPECT_EQ(stat.GetUpgradeButton(UpgradeType::Incomeup), incomeButton);
    EXPECT_EQ(stat.GetUpgradeButton(UpgradeType::RodEnhance), nullptr);
    stat.upgradeUI = nullptr;
    EXPECT_EQ(stat.GetUpgradeButton(UpgradeType::AddCharacter), nullptr);
}

// --- Content -----------------------------------------------------------------------------------

// The merge area holds three free workers. A held worker and a working one do not count; one that
// is still falling in does. Holding the button fills the area, then buys nothing and reads
// "Full"; a worker going to work makes room again.
TEST_F(Upgrades, AFullMergeAreaAddsNoWorkerUntilOneLeavesIt) {
    SetLine(addHuman, 10, {});
    addHuman.maxFreeCharacters = 3;
    std::deque<CharacterComponent> workers(3);
    workers[0].currentState = CharacterState::Hold;
    workers[1].currentState = CharacterState::Work;
    workers[2].currentState = CharacterState::Free;
    for (CharacterComponent& ch : workers)
        stat.characterComponents.push_back(&ch);
    Start(1000000);
    EXPECT_EQ(addButton->text->text, "$ 10");
    master->gameEvent->onAddCharacterButtonPushed += [this, &workers] {
        workers.emplace_back().currentState = CharacterState::Effect; // dropped from the sky
        stat.characterComponents.push_back(&workers.back());
        master->gameEvent->onChangedCharactersCondition.Invoke();
    };

    Press(addButton);
    Frames(static_cast<int>(3.0f / dt)); // room for five repeats
    EXPECT_EQ(Workers(), 2);
    EXPECT_EQ(Record().humanLevel, 2);
    EXPECT_EQ(stat.currentMoney, 1000000 - 20);
    EXPECT_EQ(addButton->text->text, "Full");
    EXPECT_FALSE(addButton->IsEnabled());
    addButton->OnButtonDown(); // past the greyed button: still nothing
    EXPECT_EQ(Workers(), 2);

    workers[2].currentState = CharacterState::Work; // goes to work while the hold still waits
    master->gameEvent->onChangedCharactersCondition.Invoke();
    EXPECT_EQ(addButton->text->text, "$ 10");
    EXPECT_TRUE(addButton->IsEnabled());
    Frames(static_cast<int>(1.0f / dt));
    Release(addButton);
    EXPECT_EQ(Workers(), 3) << "the hold resumes for the one free place";
    EXPECT_EQ(addButton->text->text, "Full");
}

// Every tap on a priced button the player cannot have now answers once: the price flashes and the
// button shakes, then both are exactly as before. A disabled merge is no refused purchase.
TEST_F(Upgrades, ARefusedTapAnswersOnceAndTheButtonShakesBackToItsPlace) {
    addHuman.maxFreeCharacters = 1;
    std::deque<CharacterComponent> workers;
    Start(50); // 100 for a worker and 150 for income are both out of reach
    int refusals = 0;
    master->gameEvent->onRefusedPurchase += [&refusals] { ++refusals; };
    struct Case {
        const char* what;
        UpgradeButton* button;
        std::function<void()> before;
        int refused;
    };
    const Case cases[] = {
        {"add worker too dear", addButton, [] {}, 1},
        {"income too dear", incomeButton, [] {}, 1},
        {"merge with nothing to merge", mergeButton, [] {}, 0},
        {"add worker on a full merge area", addButton,
         [&] {
             EarnMoney(1000);
             workers.emplace_back().currentState = CharacterState::Free;
             stat.characterComponents.push_back(&workers.back());
             master->gameEvent->onChangedCharactersCondition.Invoke();
             ASSERT_EQ(addButton->text->text, "Full");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ASSERT_FALSE(c.button->IsEnabled());
        auto* rect = c.button->gameObject->GetBehaviour<platform::RectTransform>();
        const glm::vec2 place = rect->anchoredPosition;
        const glm::vec4 colour = c.button->text->color;
        refusals = 0;
        Press(c.button);
        float swing = 0.0f;
        for (int i = 0; i < 8; ++i) {
            Frame();
            swing = std::max(swing, std::abs(rect->anchoredPosition.x - place.x));
        }
        Release(c.button);
        EXPECT_EQ(refusals, c.refused);
        EXPECT_EQ(swing > 0.0f, c.refused > 0) << "the shake shows";
        if (c.refused) {
            EXPECT_NE(c.button->text->color, colour) << "the price flashes";
        }
        Press(c.button); // a second tap mid-shake answers again but starts no second shake
        Release(c.button);
        Frames(static_cast<int>(RefusedTap::period / dt) + 2);
        EXPECT_EQ(refusals, 2 * c.refused);
        EXPECT_EQ(rect->anchoredPosition, place);
        EXPECT_EQ(c.button->text->color, colour);
        EXPECT_FALSE(c.button->isRefusing);
    }
    EXPECT_EQ(Workers(), 0);
    EXPECT_EQ(incomePurchases, 0);
}

TEST(UpgradeContent, TheShippedLinesStartAtTheirPricesAndRise) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    platform::AssetDatabase assets(MERGEWOOD_SOURCE_ASSETS);
    for (const char* path : {"data/AddHuman.json", "data/IncomeUp.json"}) {
        auto* data = dynamic_cast<UpgradeData*>(assets.LoadDataAsset(path));
        ASSERT_NE(data, nullptr) << path;
        UpgradeSystem::RebuildPrice(*data, 0);
        const int first = data->currentMoney;
        UpgradeSystem::RebuildPrice(*data, 1);
        EXPECT_GT(first, 0) << path;
        EXPECT_GT(data->currentMoney, first) << path;
    }
}

TEST(UpgradeContent, AnUnknownRuleOrButtonKindNamesTheField) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    platform::AssetDatabase assets(std::filesystem::path(MERGEWOOD_FIXTURES) / "economy");
    try {
        assets.LoadDataAsset("data/BadRule.json");
        FAIL() << "a rule of no known kind loaded";
    } catch (const platform::ContentError& e) {
        EXPECT_EQ(e.file, "data/BadRule.json");
        EXPECT_EQ(e.path, "/consumeDatas/1/applyType");
        EXPECT_THAT(e.expected, ::testing::HasSubstr("\"Curve\", \"Addition\", \"Multiply\""));
    }
    try {
        assets.LoadScene("BadButton");
        FAIL() << "a button of no known kind loaded";
    } catch (const platform::ContentError& e) {
        EXPECT_EQ(e.path, "/objects/0/behaviours/0/upgradeType");
        EXPECT_THAT(e.expected, ::testing::HasSubstr("[0, 3]"));
    }
}

} // namespace
