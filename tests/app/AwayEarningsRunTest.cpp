// The game started again after time away, on a clock given on the command line.
#include "GamePlay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace play;

constexpr long long clockStart = 1'700'000'000;

// 5000 money, saved an hour before the clock's start with 25 a second shown: 90000 to take.
std::string RecordSavedAt(long long lastSaveTime) {
    return R"({"money":5000,"lastSaveTime":)" + std::to_string(lastSaveTime) +
           R"(,"lastIncomePerSecond":25})";
}

TEST(AwayEarningsRun, AnHourAwayShowsThePanelThatHoldsOffTouchesUntilTakePaysAndSaves) {
    // Each play starts again from the crafted record.
    support::TempFolder dir{"away"};
    Game game{dir.Path()};
    game.startRecord = RecordSavedAt(clockStart - 3600);
    game.extraArguments = "--clock " + std::to_string(clockStart);
    const Game::Result look = game.Play({}, 20);
    ASSERT_EQ(look.run.exitCode, 0) << look.run.out;
    const Json* title = look.start.Named("AwayTitleText");
    const Json* amount = look.start.Named("AwayAmountText");
    const Json* take = look.start.Named("AwayTakeButton");
    ASSERT_TRUE(title && amount && take) << look.run.out;
    EXPECT_EQ((*title)["text"], "While you were away");
    EXPECT_EQ((*amount)["text"], "$ +90.0K");
    EXPECT_EQ((*take)["text"], "Take");
    EXPECT_EQ((*take)["interactable"], true);
    EXPECT_EQ(look.record["money"], 5000 + 90000) << "left without Take: paid on leaving, not lost";
    const Json* rock = look.start.Spot("rock");
    ASSERT_TRUE(rock && (*rock)["locked"] == true) << "the shipped level has a rock spot locked for money";

    // A tap on the lock while the panel shows, then Take. Frames count from the first one after
    // start-up; the run's count includes start-up.
    Script script;
    script.Tap(5, Middle(*rock)).Tap(20, Middle(*take));
    const Game::Result taken = game.Play(script, 90);
    ASSERT_EQ(taken.run.exitCode, 0) << taken.run.out;
    EXPECT_EQ(taken.exit.Named("AwayTakeButton"), nullptr) << "Take closes the panel";
    EXPECT_EQ(taken.record["money"], 5000 + 90000) << "paid once, nothing spent on the lock";
    EXPECT_EQ(LiveMoney(taken.state), 5000 + 90000);
    ASSERT_TRUE(taken.exit.Spot("rock"));
    EXPECT_EQ((*taken.exit.Spot("rock"))["locked"], true);
    // Leaving stamps the clock's time of leaving, so a start at once after pays nothing again.
    const long long leftAt = taken.record["lastSaveTime"];
    EXPECT_GE(leftAt, clockStart);
    EXPECT_LT(leftAt, clockStart + 60);

    // Without the panel (no clock: nothing offered) the same first tap reaches the lock.
    game.extraArguments.clear();
    const Game::Result control = game.Play(script, 90);
    ASSERT_EQ(control.run.exitCode, 0) << control.run.out;
    EXPECT_EQ(control.start.Named("AwayTakeButton"), nullptr);
    EXPECT_LT(control.record["money"], 5000) << "the tap paid for the lock";
}

TEST(AwayEarningsRun, ARecordFromTheFutureShowsNoPanelAndPaysNothing) {
    support::TempFolder dir{"away"};
    Game game{dir.Path()};
    game.startRecord = RecordSavedAt(clockStart + 3600);
    game.extraArguments = "--clock " + std::to_string(clockStart);
    const Game::Result run = game.Play({}, 20);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.out;
    EXPECT_EQ(run.start.Named("AwayTakeButton"), nullptr);
    EXPECT_EQ(run.start.Named("AwayTitleText"), nullptr);
    EXPECT_EQ(run.record["money"], 5000);
}

} // namespace
