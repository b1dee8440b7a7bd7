/*
 * Checks what a player is paid for time spent away, first as a bare calculation over a table of
 * cases, then through the running systems with a panel, a button and a stored record. The tests of
 * the running systems fill the record in memory, call Start to build the systems and load, then
 * compare the panel, the money and what reached the store. The record has to be filled before
 * Start, because loading decides whether there is an offer.
 */
#include "economy/AwayEarnings.h"
#include "economy/AwayEarningsSystem.h"
#include "economy/AwayEarningsUI.h"
#include "economy/GamePlayUI.h"
#include "economy/GameRuleSystem.h"

#include "EconomyLevel.h"
#include "platform/storage/PersistentStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/TweenSystem.h"
#include "shell/SaveData.h"
#include "shell/Singleton.h"
#include "support/LevelFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

// In seconds, and fixed so that every time away is an exact difference: now - 3600 is an hour.
constexpr std::int64_t now = 1'700'000'000;
constexpr std::int64_t maxMoney = std::numeric_limits<std::int64_t>::max();

struct PaymentCase {
    const char* what;
    std::int64_t lastSaveTime;
    std::int64_t incomePerSecond;
    std::int64_t payment;
};

// The payment is income times seconds away: nothing below 60 seconds, and no more than 7200
// seconds counted. So 10 a second for 3600 seconds pays 36000, while 7201 seconds pay the same
// 72000 as 7200. A saved time of zero or less counts as unknown and pays nothing, but 1 is a real
// time and pays up to the cap. Products too large for 64 bits must stop at maxMoney instead of
// wrapping.
TEST(AwayEarnings, PaysTheIncomeForTheTimeAwayFromAMinuteToTwoHours) {
    const PaymentCase cases[] = {
        {"no time saved (an older record)", 0, 10, 0},
        {"a negative saved time", -3600, 10, 0},
        {"just saved", now, 10, 0},
        {"under a minute", now - 59, 10, 0},
        {"a minute", now - 60, 10, 600},
        {"an hour", now - 3600, 10, 36000},
        {"two hours", now - 7200, 10, 72000},
        {"beyond the cap", now - 7201, 10, 72000},
        {"a clock that jumped years ahead", 1, 10, 72000},
        {"a saved time in the future (clock set back, crafted)", now + 3600, 10, 0},
        {"no income", now - 3600, 0, 0},
        {"a negative income (crafted)", now - 3600, -10, 0},
        {"a huge income saturates", now - 3600, maxMoney / 1000, maxMoney},
        {"the largest income saturates", now - 60, maxMoney, maxMoney},
    };
    for (const PaymentCase& c : cases)
        EXPECT_EQ(AwayEarnings::Payment(c.lastSaveTime, c.incomePerSecond, now), c.payment) << c.what;
}

// TweenSystem, GameRuleSystem and the away system over a record the test crafts, a clock it
// sets, and a panel made in code; the record commits to a store in a temporary folder.
class Away : public EconomyLevel<support::LevelFixture> {
protected:
    support::TempFolder folder{"away"};
    std::unique_ptr<platform::PersistentStore> store;
    AwayEarningsUI* panel = nullptr;
    GamePlayUI* ui = nullptr;
    // The clock reads this at each call, so a test moves time on by assigning to it, even after
    // Start.
    std::int64_t clockNow = now;
    AwayEarningsSystem* away = nullptr;

    void SetUp() override {
        store = std::make_unique<platform::PersistentStore>(folder.Path());
        Singleton::store = store.get();
        Singleton::clock = [this] { return clockNow; };
        EconomyLevel::SetUp();
        ui = scene.CreateObject("GamePlayUI")->AddBehaviour<GamePlayUI>();
        ui->moneyText = scene.CreateObject("MoneyText", ui->transform)->AddBehaviour<platform::Text>();
        ui->moneyPerSecText = scene.CreateObject("PerSecText", ui->transform)->AddBehaviour<platform::Text>();
        stat.gamePlayUI = ui;
        panel = scene.CreateObject("AwayPanel")->AddBehaviour<AwayEarningsUI>();
        panel->amountText = scene.CreateObject("Amount", panel->transform)->AddBehaviour<platform::Text>();
        panel->takeButton = scene.CreateObject("Take", panel->transform)->AddBehaviour<platform::Button>();
    }
    // The base goes first because it drops the Singleton that commits to the store. The static
    // pointer is cleared before the store is destroyed, and the clock because it captures this
    // fixture.
    void TearDown() override {
        EconomyLevel::TearDown();
        Singleton::clock = nullptr;
        Singleton::store = nullptr;
        store.reset();
    }

    SaveData& Record() { return Singleton::instance->saveData; }

    // Puts the same amount in the running state and the record, so the two agree when loading
    // begins. The clock is passed on during the build, so a test that wants none must clear it
    // before calling this.
    void Start(std::int64_t money = 250) {
        stat.currentMoney = money;
        Record().money = money;
        Build(support::SystemList(std::make_unique<TweenSystem>(), std::make_unique<GameRuleSystem>(),
                                  AwayEarningsSystem::WithPanelIn(scene, Singleton::clock)));
        // Fetched after every build, since a test may call Start more than once.
        away = &System<AwayEarningsSystem>();
        master->OnLoaded();
    }
    bool PanelShown() const { return panel->gameObject->ActiveSelf(); }
    // Reads what was committed, not the record in memory; if nothing readable is stored, a default
    // record comes back.
    SaveData Stored() const {
        return SaveData::FromJson(store->Get(Singleton::SaveDataPath).value_or("")).value_or(SaveData());
    }
};

TEST_F(Away, AnHourAwayShowsThePanelAndTakePaysAndSavesOnce) {
    Record().lastSaveTime = now - 3600;
    Record().lastIncomePerSecond = 25;
    Start(250);
    ASSERT_TRUE(PanelShown());
    // 25 a second for 3600 seconds is 90000, shortened with the fixture's first unit, K.
    EXPECT_EQ(panel->amountText->text, "$ +90.0K");
    EXPECT_EQ(stat.currentMoney, 250) << "nothing is paid before Take";

    // Time moves on so that the saved time can only come from the commit made by the payment.
    clockNow = now + 5;
    panel->takeButton->onPress.Invoke();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(stat.currentMoney, 250 + 90000);
    const SaveData stored = Stored();
    EXPECT_EQ(stored.money, 250 + 90000);
    EXPECT_EQ(stored.lastSaveTime, now + 5) << "the payment's record carries the time it was saved";

    // Invoked directly although the panel is hidden, so the offer itself must be used up.
    panel->takeButton->onPress.Invoke();
    EXPECT_EQ(stat.currentMoney, 250 + 90000) << "a second press pays nothing";
}

TEST_F(Away, NoPanelWithoutSomethingToPay) {
    struct Case {
        const char* what;
        std::int64_t lastSaveTime;
        std::int64_t income;
    } cases[] = {{"a record from the future", now + 600, 25},
                 {"under a minute away", now - 30, 25},
                 {"a record without a saved time", 0, 25}};
    for (const Case& c : cases) {
        // A fresh record for each case, so nothing carries over from the one before.
        Record() = SaveData();
        Record().lastSaveTime = c.lastSaveTime;
        Record().lastIncomePerSecond = c.income;
        panel->gameObject->SetActive(true); // as a scene could have it: loading hides it
        Start();
        EXPECT_FALSE(PanelShown()) << c.what;
        EXPECT_EQ(away->offer, 0) << c.what;
        panel->takeButton->onPress.Invoke();
        EXPECT_EQ(stat.currentMoney, 250) << c.what;
    }
}

TEST_F(Away, WithoutAClockOrATakeButtonNothingIsOffered) {
    Record().lastSaveTime = now - 3600;
    Record().lastIncomePerSecond = 25;
    // Kept so the second half can run with a clock, leaving the missing button as what is tested.
    const auto clock = Singleton::clock;
    Singleton::clock = nullptr;
    Start();
    EXPECT_FALSE(PanelShown()) << "no clock";

    // A panel that could not be closed would keep every touch off the world.
    Singleton::clock = clock;
    panel->takeButton = nullptr;
    Start();
    EXPECT_FALSE(PanelShown()) << "no button";
}

TEST_F(Away, TheRecordCarriesTheIncomeShownAndTheTimeOfEachCommit) {
    Start(0);
    // An income of 100 in one second shows as 10 a second after the next (ten buckets, one late).
    Events().onGetMoney.Invoke(100, {});
    // Three seconds in half-second steps, enough for the rate to be shown and copied to the
    // record.
    for (int i = 0; i < 6; ++i)
        master->OnUpdate(0.5f);
    ASSERT_EQ(ui->moneyPerSecText->text, "$ 10.0 / s");
    EXPECT_EQ(Record().lastIncomePerSecond, 10);

    clockNow = now + 77;
    Events().onGetMoney.Invoke(100, {});
    const SaveData stored = Stored();
    // No update has run since the second income, so the rate is still 10.
    EXPECT_EQ(stored.lastIncomePerSecond, 10);
    EXPECT_EQ(stored.lastSaveTime, now + 77);

    // The last commit stored now + 77, so a zero afterwards proves the old time was overwritten.
    Singleton::clock = nullptr;
    Events().onGetMoney.Invoke(100, {});
    EXPECT_EQ(Stored().lastSaveTime, 0) << "an unknown time is saved as unknown, not as the old one";
}

} // namespace
