/*
 * Checks how GameView turns text into the state the player decides on. One path reads money labels
 * through Amount, which depends on the unit table in numberUnits; the other passes JSON dump lines
 * to FromLines, which sorts them into ui, characters, workSpots and locks. The last test covers
 * the names FromLines rejects with an exception and the fields a line may leave out.
 */
#include "autoplay/GameView.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(GameView, ReadsMoneyTextsAsTheyAreShown) {
    GameView view;
    // A unit's place in the table sets its power of 1000: K is first, so "$ 1.5K" gives 1.5 * 1000
    // = 1500, and M is second, so "$ 2.0M" gives 2000000. Q is not listed, so "$ 3.0Q" has no
    // amount.
    view.numberUnits = {"K", "M", "B", ""};
    const struct {
        const char* text;
        // -1 means the text holds no readable amount.
        double amount;
    } cases[] = {
        {"$ 250", 250.0},     {"$ 250.0", 250.0}, {"$ 1.5K", 1500.0}, {"$ 2.0M", 2000000.0},
        {"$ 12.3 / s", 12.3}, {"$1.2K", 1200.0},  {"+ $42", 42.0},    {"$ +100", 100.0},
        {"Add Worker", -1.0}, {"$ 3.0Q", -1.0},   {"", -1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(view.Amount(c.text), c.amount) << c.text;
}

TEST(GameView, ReadsTheDumpLinesOfUiWorkersSpotsAndLocks) {
    const GameView view = GameView::FromLines({
        R"({"name":"AddWorkerButton","rect":[10,20,200,80],"interactable":true,"text":"Add Worker"})",
        R"({"name":"MoneyText","rect":[0,900,260,64],"interactable":false,"text":"$ 1.0K"})",
        R"({"name":"Icon","rect":[0,0,1,1],"interactable":false,"text":null})",
        R"({"at":"now","entity":"Character","level":2,"state":"Work","spot":3,"screen":[100.5,200]})",
        R"({"at":"now","entity":"WorkSpot","ID":3,"kind":"rock","screen":[300,400],"freeSlots":1,"lockedSlots":2,"locked":true,"working":1})",
        R"({"at":"now","entity":"Lock","type":"Money","screen":[300,400],"price":500,"parts":false,"locked":true,"opening":false})",
        R"({"at":"now","entity":"Something","screen":[0,0]})",
    });
    // Seven lines give three ui entries and one each of the rest; the unknown entity "Something"
    // is skipped without an error.
    ASSERT_EQ(view.ui.size(), 3u);
    // Position plus half the size: 10 + 200 / 2 = 110 and 20 + 80 / 2 = 60.
    EXPECT_EQ(view.Ui("AddWorkerButton")->Middle(), glm::vec2(110.0f, 60.0f));
    EXPECT_TRUE(view.Ui("AddWorkerButton")->interactable);
    // A null text is read as an empty string.
    EXPECT_EQ(view.Ui("Icon")->text, "");
    EXPECT_EQ(view.Ui("Missing"), nullptr);
    ASSERT_EQ(view.characters.size(), 1u);
    EXPECT_EQ(view.characters[0].level, 2);
    EXPECT_EQ(view.characters[0].state, "Work");
    EXPECT_EQ(view.characters[0].screen, glm::vec2(100.5f, 200.0f));
    EXPECT_EQ(view.characters[0].spot, 3);
    ASSERT_EQ(view.workSpots.size(), 1u);
    EXPECT_TRUE(view.workSpots[0].Making());
    EXPECT_EQ(view.workSpots[0].freeSlots, 1);
    EXPECT_EQ(view.workSpots[0].working, 1);
    EXPECT_TRUE(view.workSpots[0].locked);
    ASSERT_EQ(view.locks.size(), 1u);
    EXPECT_EQ(view.locks[0].price, 500);
    EXPECT_TRUE(view.locks[0].locked);
}

// The dump and the player read one table: a name outside it is a fault of one of them.
TEST(GameView, RefusesASpotKindOrLockTypeTheDumpDoesNotWrite) {
    EXPECT_THROW(GameView::FromLines(
                     {R"({"at":"now","entity":"WorkSpot","ID":3,"kind":"noSuchKind","screen":[0,0]})"}),
                 std::invalid_argument);
    EXPECT_THROW(GameView::FromLines({R"({"at":"now","entity":"Lock","type":"NoSuchKind","screen":[0,0]})"}),
                 std::invalid_argument);
    // These lines omit slots, price and lock flags, yet they parse.
    const GameView view = GameView::FromLines({
        R"({"at":"now","entity":"WorkSpot","ID":1,"kind":"carry","screen":[0,0]})",
        R"({"at":"now","entity":"Lock","type":"OpenArea","screen":[0,0]})",
    });
    EXPECT_FALSE(view.workSpots.at(0).Making());
    EXPECT_FALSE(view.locks.at(0).ForSale());
}

} // namespace
