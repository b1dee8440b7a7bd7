/*
 * Checks how handed-over coroutines are stepped, one step per frame, and how they leave the list.
 * A routine enters through the activate event and waits there until the next update, which walks
 * the list from newest to oldest and drops the ended ones. The harder cases change the list from
 * inside a step: by adding routines, by resetting, or by throwing. The shared log makes the exact
 * order of steps visible.
 */
#include "services/TweenSystem.h"

#include "support/LevelFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tamsel;

namespace {

using Log = std::vector<std::string>;

// Logs "<name><k>" in step k for `pauses` steps, then "<name>.end" in the step in which it ends.
platform::Routine Counter(Log* log, std::string name, int pauses) {
    // Takes pauses + 1 steps to finish: "a" with 2 logs a0, a1 and a.end. The name is passed by
    // value so that the coroutine frame keeps its own copy, while the log must outlive the
    // routine.
    for (int k = 0; k < pauses; ++k) {
        log->push_back(name + std::to_string(k));
        co_await platform::NextFrame{};
    }
    log->push_back(name + ".end");
}

class TweenSystemTest : public support::LevelFixture {
protected:
    Log log;
    TweenSystem* tween = nullptr;

    void SetUp() override {
        Build<TweenSystem>();
        tween = &System<TweenSystem>();
    }

    void HandOver(platform::Routine routine) { Events().onTweenActivate.Invoke(routine); }
};

} // namespace

TEST_F(TweenSystemTest, StepsNewestFirstAndDropsEndedRoutinesWithoutSkipping) {
    HandOver(Counter(&log, "a", 2));
    HandOver(Counter(&log, "b", 1));
    HandOver(Counter(&log, "c", 1));
    HandOver(Counter(&log, "d", 2));
    EXPECT_TRUE(log.empty()); // nothing runs before the first step
    ASSERT_EQ(tween->tweens.size(), 4u);

    master->OnUpdate(0.1f);
    EXPECT_EQ(log, (Log{"d0", "c0", "b0", "a0"}));

    // b and c end in the same frame: both go, a and d stay in hand-over order.
    log.clear();
    master->OnUpdate(0.1f);
    // Walking from the back, the removal of c and then b does not move a, which is still to be
    // stepped.
    EXPECT_EQ(log, (Log{"d1", "c.end", "b.end", "a1"}));
    ASSERT_EQ(tween->tweens.size(), 2u);

    log.clear();
    master->OnUpdate(0.1f);
    EXPECT_EQ(log, (Log{"d.end", "a.end"}));
    EXPECT_TRUE(tween->tweens.empty());
}

TEST_F(TweenSystemTest, RoutinesReadTheFramesDeltaTimeAtTheirStep) {
    std::vector<float> seen;
    // The log is a parameter, not a capture: the lambda object is gone after this statement, while
    // the parameters live on in the coroutine frame.
    HandOver([](std::vector<float>* out) -> platform::Routine {
        for (;;) {
            out->push_back(TweenSystem::currentFrame());
            co_await platform::NextFrame{};
        }
    }(&seen));
    master->OnUpdate(0.25f);
    master->OnUpdate(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f}));
    // The value stays readable after the update, holding the last frame's delta.
    EXPECT_EQ(TweenSystem::currentFrame(), 0.5f);
}

TEST_F(TweenSystemTest, RoutinesHandedOverDuringAPassWaitForTheNextFrame) {
    // Enough hand-overs from inside one step to make the list grow its storage under the walk.
    HandOver(Counter(&log, "old", 3));
    HandOver([](GameEvent* hub, Log* out) -> platform::Routine {
        out->push_back("spawner0");
        for (int i = 0; i < 40; ++i) {
            platform::Routine child = Counter(out, "n" + std::to_string(i), 0);
            hub->onTweenActivate.Invoke(child);
        }
        co_await platform::NextFrame{};
        out->push_back("spawner.end");
    }(master->gameEvent.get(), &log));

    master->OnUpdate(0.1f);
    // The spawner is newer and steps first. Its 40 children are appended behind the walk, so none
    // of them is stepped in this pass.
    EXPECT_EQ(log, (Log{"spawner0", "old0"}));
    ASSERT_EQ(tween->tweens.size(), 42u);

    log.clear();
    master->OnUpdate(0.1f);
    // The 40 children, newest first, then the spawner and old: 42 entries. Just old is left
    // afterwards, with steps still to go.
    ASSERT_EQ(log.size(), 42u);
    EXPECT_EQ(log.front(), "n39.end");
    EXPECT_EQ(log[39], "n0.end");
    EXPECT_EQ(log[40], "spawner.end");
    EXPECT_EQ(log[41], "old1");
    EXPECT_EQ(tween->tweens.size(), 1u);
}

TEST_F(TweenSystemTest, ResetDropsEveryRoutineEvenInTheMiddleOfAPass) {
    HandOver(Counter(&log, "a", 5));
    master->OnUpdate(0.1f);
    master->gameEvent->onTweenReset.Invoke();
    EXPECT_TRUE(tween->tweens.empty());
    master->OnUpdate(0.1f);
    EXPECT_EQ(log, (Log{"a0"}));

    // A reset raised by a step: the older routine gets no step, the newcomer waits its turn.
    log.clear();
    HandOver(Counter(&log, "older", 5));
    // Newest, so it steps before "older". Its reset drops older and the resetter itself while that
    // step is still running, which is why "resetter.again" is not logged later.
    HandOver([](GameEvent* hub, Log* out) -> platform::Routine {
        out->push_back("resetter");
        hub->onTweenReset.Invoke();
        platform::Routine after = Counter(out, "after", 0);
        hub->onTweenActivate.Invoke(after);
        co_await platform::NextFrame{};
        out->push_back("resetter.again");
    }(master->gameEvent.get(), &log));
    master->OnUpdate(0.1f);
    EXPECT_EQ(log, (Log{"resetter"}));
    ASSERT_EQ(tween->tweens.size(), 1u);
    master->OnUpdate(0.1f);
    EXPECT_EQ(log, (Log{"resetter", "after.end"}));
    EXPECT_TRUE(tween->tweens.empty());
}

TEST_F(TweenSystemTest, AThrowingRoutineEndsTheFrameAndLeavesNoEmptyEntry) {
    HandOver(Counter(&log, "a", 3));
    HandOver([]() -> platform::Routine {
        throw std::runtime_error("broken tween");
        // Not reached, but its presence makes the lambda a coroutine, so the throw happens at the
        // first step and not at the hand-over.
        co_return;
    }());
    EXPECT_THROW(master->OnUpdate(0.1f), std::runtime_error);
    // The thrower, being newest, was stepped first and is gone. "a" got no step in that frame and
    // continues in the next one.
    ASSERT_EQ(tween->tweens.size(), 1u);
    EXPECT_TRUE(log.empty());
    master->OnUpdate(0.1f);
    EXPECT_EQ(log, (Log{"a0"}));

    platform::Routine empty;
    EXPECT_THROW(master->gameEvent->onTweenActivate.Invoke(empty), std::invalid_argument);
    // The empty routine is refused at the hand-over, before it can enter the list.
    EXPECT_EQ(tween->tweens.size(), 1u);
}
