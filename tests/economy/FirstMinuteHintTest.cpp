// The first-minute hint: its four steps end on the game's own events, one after the other, each
// saved in the record; a record that shows play from before the hint starts it done.
#include "economy/FirstMinuteHint.h"

#include "EconomyLevel.h"
#include "economy/HintUI.h"
#include "economy/ObjectLockComponent.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradeUI.h"
#include "game/GameEvent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/LevelFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture for the hint system. A test edits the record, calls AddScreen if it needs the UI, then
// Load, and after that raises game events or runs frames. Both kinds of setup have to come before
// Load, since the system is given the UI pointer when it is built and picks its starting step
// while loading.
class FirstMinuteHintSteps : public EconomyLevel<support::LevelFixture> {
protected:
    // Stays null unless AddScreen runs, so the tests that only follow the steps run the hint with
    // no UI at all.
    HintUI* ui = nullptr;
    // Counts save requests over the whole test; Load does not reset it.
    int saves = 0;

    void SetUp() override {
        EconomyLevel::SetUp();
        stat.onSaveRecord = [this] { ++saves; };
    }

    // A reference to the shared record, so what a test writes here before Load is what the hint
    // starts from.
    SaveData& Record() { return Singleton::instance->saveData; }

    // The hint over the record as it stands; `level` adds entities before the loaded hooks run.
    FirstMinuteHint& Load(const std::function<void()>& level = {}) {
        // The value of `ui` is passed on here, so an AddScreen after this point would not reach
        // the system.
        Build(support::SystemList(std::make_unique<FirstMinuteHint>(ui)));
        if (level) level();
        master->OnLoaded();
        return System<FirstMinuteHint>();
    }

    void AddLock(bool locked) {
        auto lock = std::make_unique<ObjectLockComponent>();
        // True means still closed and for sale, false means already opened.
        lock->isLock = locked;
        AddEntity("lock", std::move(lock));
    }

    // A screen canvas with the add-worker button (bottom middle, 200 x 80 at y 40) and the hint.
    void AddScreen() {
        platform::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->AddBehaviour<platform::Canvas>();
        canvas->AddBehaviour<platform::RectTransform>();
        platform::SceneObject* add = scene.CreateObject("AddWorkerButton", &canvas->transform);
        auto* rect = add->AddBehaviour<platform::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
        // With the pivot on the bottom edge, y 40 is where the button starts: it spans 40 to 120,
        // and its middle is the 80 that the pointer test expects.
        rect->pivot = {0.5f, 0.0f};
        rect->anchoredPosition = {0.0f, 40.0f};
        rect->sizeDelta = {200.0f, 80.0f};
        auto* button = add->AddBehaviour<UpgradeButton>();
        button->button = add->AddBehaviour<platform::Button>();
        button->upgradeType = UpgradeType::AddCharacter;
        stat.upgradeUI = canvas->AddBehaviour<UpgradeUI>();
        stat.upgradeUI->upgradeButtons = {button};

        ui = canvas->AddBehaviour<HintUI>();
        ui->shown = scene.CreateObject("Shown", &canvas->transform);
        auto* full = ui->shown->AddBehaviour<platform::RectTransform>();
        // Anchors at opposite corners with a zero sizeDelta make this rect fill the canvas.
        full->anchorMin = {0.0f, 0.0f};
        full->anchorMax = {1.0f, 1.0f};
        full->sizeDelta = {0.0f, 0.0f};
        platform::SceneObject* pointer = scene.CreateObject("Pointer", &ui->shown->transform);
        ui->pointer = pointer->AddBehaviour<platform::RectTransform>();
        // Both anchors sit in the parent's bottom left corner, so the pointer's anchored position
        // is measured from there.
        ui->pointer->anchorMin = ui->pointer->anchorMax = {0.0f, 0.0f};
        ui->label = scene.CreateObject("Label", &ui->shown->transform)->AddBehaviour<platform::Text>();
    }
};

TEST_F(FirstMinuteHintSteps, EachStepEndsOnlyOnItsOwnEventAndIsSaved) {
    Load();
    Tamsel::GameEvent& e = Events();
    // What the player does for each step, in step order.
    const std::vector<std::function<void()>> actions = {
        [&] { e.onAddCharacterButtonPushed.Invoke(); },
        [&] { e.onCharacterPutFreeWorkSpot.Invoke(nullptr, nullptr, nullptr); },
        [&] { e.onCharacterMerged.Invoke(); },
        [&] { e.onUnlockObjectByMoney.Invoke(300); },
    };
    // At step 1, for example, actions 2 and 3 run first and must leave the step and the save count
    // at 1; action 1 then moves both to 2. At step 0 the count must still be 0, so loading a fresh
    // record saves nothing.
    for (size_t step = 0; step < actions.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Doing a later step first does not count for it, nor for this one.
        for (size_t later = step + 1; later < actions.size(); ++later)
            actions[later]();
        EXPECT_EQ(Record().hintStep, static_cast<int>(step));
        EXPECT_EQ(saves, static_cast<int>(step));
        actions[step]();
        EXPECT_EQ(Record().hintStep, static_cast<int>(step) + 1);
        EXPECT_EQ(saves, static_cast<int>(step) + 1);
    }
    // Once the hint is done, repeating all four events neither moves the step past 4 nor saves
    // again.
    for (const auto& again : actions)
        again();
    EXPECT_EQ(Record().hintStep, 4);
    EXPECT_EQ(saves, 4);
}

TEST_F(FirstMinuteHintSteps, AMergeIntoAWorkingWorkerEndsTheMergeStep) {
    Record().hintStep = 2;
    Load();
    // The merge step has two events that end it: this one and onCharacterMerged, which the test
    // above uses.
    Events().onAlternateWorking.Invoke(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Record().hintStep, 3);
}

TEST_F(FirstMinuteHintSteps, ARecordWithPlayFromBeforeTheHintStartsItDone) {
    // Signs of earlier play count only while hintStep is 0: three workers bought turn 0 into 4,
    // but a record at step 2 with the same three stays at 2.
    struct Row {
        const char* what;
        int hintStep, humanLevel, incomeLevel;
        bool lockOpen;
        int expected;
    };
    const Row rows[] = {
        {"a fresh game", 0, 0, 0, false, 0},
        {"workers bought", 0, 3, 0, false, 4},
        {"income bought", 0, 0, 1, false, 4},
        {"a lock open", 0, 0, 0, true, 4},
        {"partway through the hint", 2, 3, 0, false, 2},
        {"a step past the last", 9, 0, 0, false, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the previous row left, including the step its Load may have written.
        Record() = SaveData{};
        Record().hintStep = row.hintStep;
        Record().humanLevel = row.humanLevel;
        Record().incomeLevel = row.incomeLevel;
        FirstMinuteHint& hint = Load([&] { AddLock(!row.lockOpen); });
        EXPECT_EQ(Record().hintStep, row.expected);
        // A stored 9 is kept in the record as it is, yet Step() reports it as Done; below 4 the
        // stored number maps directly to the enum.
        EXPECT_EQ(hint.Step(), row.expected >= 4 ? HintStep::Done : static_cast<HintStep>(row.expected));
    }
}

TEST_F(FirstMinuteHintSteps, ThePointerStandsOverTheAddWorkerButtonUntilItIsPressed) {
    AddScreen();
    FirstMinuteHint& hint = Load();
    const std::optional<HintTarget> target = FirstMinuteHint::Target(stat, *master->entityManager);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->target, "AddWorkerButton");
    EXPECT_EQ(target->screen, glm::vec2(334.0f, 80.0f)); // on the button, right of its words
    // No frame has run yet, so loading alone must already show the hint and set its text.
    EXPECT_TRUE(ui->shown->ActiveSelf());
    EXPECT_EQ(ui->label->text, "Tap to add a worker");
    // Half a second of frames: x must hold still while y moves only between the target and
    // bobHeight above it.
    for (int frame = 0; frame < 30; ++frame) {
        master->OnUpdate(1.0f / 60.0f);
        const glm::vec2 at = ui->pointer->GetScreenPosition();
        EXPECT_FLOAT_EQ(at.x, 334.0f);
        EXPECT_GE(at.y, 80.0f - 0.01f); // bobbing on it, never below it
        EXPECT_LE(at.y, 80.0f + ui->bobHeight + 0.01f);
    }

    // Pressed: the next step waits for a worker on the ground, and nothing shows meanwhile.
    Events().onAddCharacterButtonPushed.Invoke();
    master->OnUpdate(1.0f / 60.0f);
    EXPECT_EQ(hint.Step(), HintStep::PutWorker);
    EXPECT_FALSE(FirstMinuteHint::Target(stat, *master->entityManager));
    EXPECT_FALSE(ui->shown->ActiveSelf());
}

TEST_F(FirstMinuteHintSteps, TheLastStepEndsByItselfWhenNoLockIsLeftForSale) {
    Record().hintStep = 3;
    // The only lock is already open, so the hint goes from step 3 to done during loading, with no
    // event raised and no frame run.
    FirstMinuteHint& hint = Load([&] { AddLock(false); });
    EXPECT_EQ(hint.Step(), HintStep::Done);
    EXPECT_EQ(Record().hintStep, 4);
}

} // namespace
