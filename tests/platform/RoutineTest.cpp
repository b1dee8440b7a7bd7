/*
 * Checks routines, which are coroutines that pause at each wait, first stepped by hand and then
 * through the runner that owns many of them. The routines write to a log or count into integers of
 * the test, so the order of the log shows exactly what ran in which step. A Step returns true
 * while the routine is still paused somewhere and false once it has ended. The runner has two
 * kinds of pass, one for the next frame and one for the end of the frame, and each resumes only
 * the routines waiting for it. Several tests start, stop or throw inside a pass, where the
 * runner's list is in use.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/routines/Routine.h"
#include "platform/routines/RoutineRunner.h"

using platform::EndOfFrame;
using platform::NextFrame;
using platform::Routine;
using platform::RoutineHandle;
using platform::RoutineRunner;
using platform::RoutineWait;
using platform::WaitForRoutine;

namespace {

using Log = std::vector<std::string>;

// Logs "<name><i>" before each of `pauses` pauses and "<name>end" at the end.
Routine Counter(Log* log, std::string name, int pauses) {
    for (int i = 0; i < pauses; ++i) {
        log->push_back(name + std::to_string(i));
        // Each pause costs one step, so a routine with n pauses needs n + 1 steps to end, and with
        // 0 pauses it ends in its first.
        co_await NextFrame{};
    }
    log->push_back(name + "end");
}

// Adds one to a counter of the test for each destruction. Copying is forbidden, so the count can't
// be raised by stray copies. The counter must outlive the object.
struct Tracked {
    explicit Tracked(int* d) : destroyed(d) {}
    Tracked(const Tracked&) = delete;
    ~Tracked() { ++*destroyed; }
    int* destroyed;
};

// The local is created in the first step, not at the call, and lives in the coroutine frame across
// both pauses. The value of reached tells how many steps have run.
Routine HoldsLocal(int* destroyed, int* reached) {
    Tracked local(destroyed);
    ++*reached;
    co_await NextFrame{};
    ++*reached;
    co_await NextFrame{};
    ++*reached;
}

// Pauses once before it throws, so the exception comes out of the second step and not the first.
Routine Throws(int* reached) {
    ++*reached;
    co_await NextFrame{};
    ++*reached;
    throw std::runtime_error("boom");
}

} // namespace

TEST(Routine, NothingRunsBeforeTheFirstStep) {
    Log log;
    Routine r = Counter(&log, "a", 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(static_cast<bool>(r));
    EXPECT_FALSE(r.Done());
    // A routine that hasn't started already reports a next-frame wait. That is why an end-of-frame
    // pass leaves newly started ones alone.
    EXPECT_EQ(r.Waiting(), RoutineWait::NextFrame);
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(log, (Log{"a0"}));
}

TEST(Routine, StepsUntilItEndsThenDoesNothing) {
    Log log;
    Routine r = Counter(&log, "a", 3);
    int steps = 0;
    while (r.Step())
        ++steps;
    EXPECT_EQ(steps, 3); // three pauses, then the step that ends it
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(r.Waiting(), RoutineWait::None);
    EXPECT_EQ(log, (Log{"a0", "a1", "a2", "aend"}));
    // Stepping an ended routine is allowed and changes nothing, so callers needn't check Done
    // first.
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(log.size(), 4u);
}

TEST(Routine, EmptyAndMovedFromAreDone) {
    Routine empty;
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_TRUE(empty.Done());
    EXPECT_FALSE(empty.Step());

    Log log;
    Routine a = Counter(&log, "a", 1);
    // The move hands over the coroutine frame. The source becomes empty and behaves like a default
    // one, while b goes on from the same point.
    Routine b = std::move(a);
    EXPECT_FALSE(static_cast<bool>(a));
    EXPECT_FALSE(a.Step());
    EXPECT_TRUE(b.Step());
    EXPECT_FALSE(b.Step());
    EXPECT_EQ(log, (Log{"a0", "aend"}));
}

TEST(Routine, ByValueParametersSurviveAcrossSteps) {
    Log log;
    // The temporaries die at the end of this statement; the frame keeps its own copies.
    Routine r = [](Log* out, std::string text, int times) -> Routine {
        // The lambda captures nothing on purpose: captures stay in the closure object, here a
        // temporary that is gone before the first step, whereas parameters are copied into the
        // frame.
        for (int i = 0; i < times; ++i) {
            co_await NextFrame{};
            out->push_back(text);
        }
    }(&log, std::string(40, 'x'), 2);
    std::string scratch(40, 'y'); // likely reuses the temporary's storage
    while (r.Step()) {
    }
    EXPECT_EQ(log, (Log{std::string(40, 'x'), std::string(40, 'x')}));
    EXPECT_EQ(scratch, std::string(40, 'y'));
}

TEST(Routine, AwaitedSubRoutineRunsInlineAndTheOuterGoesOnInTheStepItEnds) {
    Log log;
    auto outer = [](Log* log) -> Routine {
        log->push_back("outer0");
        // The await takes over the temporary routine and keeps it alive over its pauses; each
        // pause of the inner one also pauses the outer one.
        co_await Counter(log, "sub", 2);
        log->push_back("outer1");
        co_await NextFrame{};
        log->push_back("outerend");
    };
    Routine r = outer(&log);
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(log, (Log{"outer0", "sub0"})); // the sub-routine's first step is in the same step
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(log, (Log{"outer0", "sub0", "sub1"}));
    // The third step ends the inner routine and carries straight on in the outer one up to its own
    // pause, so no step is lost between them.
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(log, (Log{"outer0", "sub0", "sub1", "subend", "outer1"}));
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(log.back(), "outerend");
}

TEST(Routine, WaitForRoutineIsTheSpelledOutAwait) {
    Log log;
    auto outer = [](Log* log) -> Routine {
        co_await WaitForRoutine{Counter(log, "sub", 1)};
        log->push_back("outerend");
    };
    Routine r = outer(&log);
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(log, (Log{"sub0"}));
    // The outer routine has no pause of its own, so it ends in the same step as the inner one.
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(log, (Log{"sub0", "subend", "outerend"}));
}

TEST(Routine, SubRoutineThatEndsAtOnceCostsNoPause) {
    Log log;
    auto outer = [](Log* log) -> Routine {
        co_await WaitForRoutine{Counter(log, "sub", 0)};
        Routine named = Counter(log, "named", 0);
        // A named routine must be moved into the await, which then owns it.
        co_await std::move(named);
        co_await Routine{}; // empty: nothing to wait for
        log->push_back("outerend");
    };
    Routine r = outer(&log);
    // Nothing here ever pauses, so a single step runs through all three awaits to the end.
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(log, (Log{"subend", "namedend", "outerend"}));
}

namespace {

// Waits for the end of the frame where Middle waits for the next one, so the reported wait shows
// which level is paused.
Routine Inner(Log* log) {
    log->push_back("inner0");
    co_await EndOfFrame{};
    log->push_back("innerend");
}

Routine Middle(Log* log) {
    log->push_back("middle0");
    co_await Inner(log);
    log->push_back("middle1");
    co_await NextFrame{};
    log->push_back("middleend");
}

// Has no pause of its own; whatever it waits for comes from the levels below.
Routine Outer(Log* log) {
    co_await Middle(log);
    log->push_back("outerend");
}

} // namespace

TEST(Routine, NestedSubRoutinesThreeDeepAndWaitingShowsTheInnermost) {
    Log log;
    Routine r = Outer(&log);
    // One step goes down through all three levels until the innermost pauses.
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(log, (Log{"middle0", "inner0"}));
    // The outermost routine is asked, but the answer comes from the deepest one that is paused.
    // The runner needs this to pick the right pass.
    EXPECT_EQ(r.Waiting(), RoutineWait::EndOfFrame);
    EXPECT_TRUE(r.Step()); // stepped by hand, an end-of-frame wait is an ordinary pause
    EXPECT_EQ(log, (Log{"middle0", "inner0", "innerend", "middle1"}));
    EXPECT_EQ(r.Waiting(), RoutineWait::NextFrame);
    // The last step unwinds two levels at once: Middle ends and Outer follows without a pause.
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(log, (Log{"middle0", "inner0", "innerend", "middle1", "middleend", "outerend"}));
}

TEST(Routine, ExceptionComesOutOfTheStepThatThrows) {
    int reached = 0;
    Routine r = Throws(&reached);
    EXPECT_TRUE(r.Step());
    EXPECT_THROW(r.Step(), std::runtime_error);
    EXPECT_EQ(reached, 2);
    // An exception ends the routine for good, so it can't be resumed after the throw.
    EXPECT_TRUE(r.Done());
    EXPECT_FALSE(r.Step()); // thrown once only
}

TEST(Routine, SubRoutineExceptionIsRethrownAtTheAwait) {
    int reached = 0;
    bool caught = false;
    auto catching = [](int* reached, bool* caught) -> Routine {
        try {
            // The first step passes on the inner pause as usual. In the second the inner routine
            // throws, and the exception appears here, inside the try block.
            co_await Throws(reached);
        } catch (const std::runtime_error&) {
            *caught = true;
        }
        // C++ doesn't allow co_await in a catch block, so the pause has to come after it.
        co_await NextFrame{};
    };
    Routine r = catching(&reached, &caught);
    EXPECT_TRUE(r.Step());
    EXPECT_TRUE(r.Step()); // the sub-routine throws; the outer one catches and pauses
    EXPECT_TRUE(caught);
    EXPECT_FALSE(r.Step());

    auto passing = [](int* reached) -> Routine { co_await Throws(reached); };
    Routine p = passing(&reached);
    EXPECT_TRUE(p.Step());
    // Nothing catches it on the way, so the exception passes through the outer routine to the
    // caller of Step and ends both.
    EXPECT_THROW(p.Step(), std::runtime_error);
    EXPECT_TRUE(p.Done());
}

TEST(Routine, DestroyedMidWayDestroysItsLocalsAndItsSubRoutine) {
    int destroyed = 0, reached = 0;
    {
        Routine r = HoldsLocal(&destroyed, &reached);
        EXPECT_TRUE(r.Step());
        EXPECT_EQ(destroyed, 0);
    }
    // The routine was dropped at its first pause: the code behind the pause never ran, but the
    // local was still destroyed.
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(destroyed, 1);

    {
        auto outer = [](int* destroyed, int* reached) -> Routine {
            Tracked mine(destroyed);
            co_await HoldsLocal(destroyed, reached);
        };
        Routine r = outer(&destroyed, &reached);
        EXPECT_TRUE(r.Step());
        EXPECT_EQ(destroyed, 1);
    }
    // Adds two to the earlier one: the outer local and that of the inner routine, which the outer
    // frame owns.
    EXPECT_EQ(destroyed, 3);

    { Routine neverStepped = HoldsLocal(&destroyed, &reached); }
    // Destroying a frame that never started frees only the parameters, so both counters stay as
    // they were.
    EXPECT_EQ(destroyed, 3); // the local was never constructed
    EXPECT_EQ(reached, 2);
}

TEST(Routine, RunToTheEndDestroysLocalsOnce) {
    int destroyed = 0, reached = 0;
    {
        Routine r = HoldsLocal(&destroyed, &reached);
        while (r.Step()) {
        }
        // The local dies when the body ends, while r still exists. Destroying r later must not
        // count a second time.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(reached, 3);
    }
    EXPECT_EQ(destroyed, 1);
}

// --- the engine runner ---

TEST(RoutineRunner, StartDoesNotStepTheFirstStepIsTheNextPass) {
    RoutineRunner runner;
    Log log;
    // Start takes ownership and returns a handle, which stays valid to ask about even after the
    // routine has gone.
    RoutineHandle h = runner.Start(Counter(&log, "a", 2));
    EXPECT_TRUE(h);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(runner.IsRunning(h));
    EXPECT_EQ(runner.Count(), 1u);

    runner.StepEndOfFrame(); // not waiting for the end of the frame
    EXPECT_TRUE(log.empty());

    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"a0"}));
    runner.StepNextFrame();
    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"a0", "a1", "aend"}));
    // The pass in which a routine ends also removes it, so the handle and the count change
    // together.
    EXPECT_FALSE(runner.IsRunning(h));
    EXPECT_EQ(runner.Count(), 0u);
    runner.StepNextFrame();
    EXPECT_EQ(log.size(), 3u);
}

TEST(RoutineRunner, StepsInStartOrderAndRemovesFinished) {
    RoutineRunner runner;
    Log log;
    runner.Start(Counter(&log, "a", 2));
    runner.Start(Counter(&log, "b", 0));
    runner.Start(Counter(&log, "c", 1));
    runner.StepNextFrame();
    // The second routine ends in the middle of the pass, and removing it must not make the loop
    // skip the third.
    EXPECT_EQ(log, (Log{"a0", "bend", "c0"}));
    EXPECT_EQ(runner.Count(), 2u);
    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"a0", "bend", "c0", "a1", "cend"}));
    EXPECT_EQ(runner.Count(), 1u);
}

TEST(RoutineRunner, StartedDuringAPassIsNotSteppedInThatPass) {
    RoutineRunner runner;
    Log log;
    auto starter = [](RoutineRunner* runner, Log* log) -> Routine {
        log->push_back("starter");
        // Adds to the runner's list while a pass goes through it. The new routine must not disturb
        // the pass and has to wait for the next one.
        runner->Start(Counter(log, "new", 1));
        co_await EndOfFrame{};
        runner->Start(Counter(log, "late", 0));
    };
    runner.Start(starter(&runner, &log));
    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"starter"}));
    EXPECT_EQ(runner.Count(), 2u);
    runner.StepEndOfFrame();
    EXPECT_EQ(log, (Log{"starter"})); // "late" was started, not stepped
    // The starter has ended and was removed, which leaves "new" and "late". The count is 2 as
    // before, but for other routines.
    EXPECT_EQ(runner.Count(), 2u);
    runner.StepNextFrame();
    // Both are stepped in the order they were started, "new" before "late".
    EXPECT_EQ(log, (Log{"starter", "new0", "lateend"}));
}

TEST(RoutineRunner, WaitForResumesInThePassAfterTheOtherEnded) {
    // Tries both orders. Started first, the waiter is visited before b ends in pass 2; started
    // second, it is visited after b has ended in that same pass. It must resume in pass 3 either
    // way, so timing doesn't depend on the start order.
    for (bool waiterFirst : {true, false}) {
        SCOPED_TRACE(waiterFirst ? "waiter started first" : "waiter started second");
        RoutineRunner runner;
        Log log;
        // The handle is passed by address because in one of the orders it is only assigned after
        // the waiter was started. It is read in the first step, when both exist.
        auto waiter = [](RoutineRunner* runner, RoutineHandle* other, Log* log) -> Routine {
            log->push_back("wait");
            co_await runner->WaitFor(*other);
            log->push_back("resumed");
        };
        RoutineHandle other;
        RoutineHandle w;
        if (waiterFirst) {
            w = runner.Start(waiter(&runner, &other, &log));
            other = runner.Start(Counter(&log, "b", 1));
        } else {
            other = runner.Start(Counter(&log, "b", 1));
            w = runner.Start(waiter(&runner, &other, &log));
        }
        runner.StepNextFrame(); // pass 1: b pauses, the waiter starts waiting
        EXPECT_EQ(runner.Count(), 2u);
        runner.StepNextFrame(); // pass 2: b ends
        EXPECT_FALSE(runner.IsRunning(other));
        EXPECT_TRUE(runner.IsRunning(w));
        EXPECT_EQ(log.back(), "bend");
        // The waiter would be free to go on now, but waits for routines are resumed only by a
        // next-frame pass.
        runner.StepEndOfFrame();
        EXPECT_EQ(log.back(), "bend");
        runner.StepNextFrame(); // pass 3: the waiter goes on
        EXPECT_EQ(log.back(), "resumed");
        EXPECT_FALSE(runner.IsRunning(w));
    }
}

TEST(RoutineRunner, WaitForAnEndedRoutineDoesNotPause) {
    RoutineRunner runner;
    Log log;
    RoutineHandle done = runner.Start(Counter(&log, "b", 0));
    runner.StepNextFrame();
    ASSERT_FALSE(runner.IsRunning(done));
    auto waiter = [](RoutineRunner* runner, RoutineHandle other, Log* log) -> Routine {
        co_await runner->WaitFor(other);
        // A default handle names no running routine and so counts as already ended.
        co_await runner->WaitFor(RoutineHandle{});
        log->push_back("through");
    };
    runner.Start(waiter(&runner, done, &log));
    runner.StepNextFrame();
    EXPECT_EQ(log.back(), "through");
    // Both waits let the routine through at once, so it ended in its very first pass.
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(RoutineRunner, WaitForIsHonouredWhenSteppedByHand) {
    RoutineRunner runner;
    Log log;
    RoutineHandle other = runner.Start(Counter(&log, "b", 1));
    auto waiter = [](RoutineRunner* runner, RoutineHandle other, Log* log) -> Routine {
        co_await runner->WaitFor(other);
        log->push_back("resumed");
    };
    // This routine isn't given to the runner, yet its wait still asks the runner whether the other
    // one is running.
    Routine r = waiter(&runner, other, &log);
    EXPECT_TRUE(r.Step());
    EXPECT_EQ(r.Waiting(), RoutineWait::Routine);
    EXPECT_EQ(r.WaitingFor(), other);
    // Step answers true because the routine hasn't ended, although it made no progress. A loop
    // that steps until false would never finish here unless the runner is stepped too.
    EXPECT_TRUE(r.Step()); // still waiting: nothing runs
    EXPECT_TRUE(log.empty());
    runner.StepNextFrame();
    runner.StepNextFrame();
    EXPECT_FALSE(runner.IsRunning(other));
    EXPECT_FALSE(r.Step());
    EXPECT_EQ(log.back(), "resumed");
}

TEST(RoutineRunner, EndOfFrameIsResumedOnlyByStepEndOfFrame) {
    RoutineRunner runner;
    Log log;
    auto endOfFrame = [](Log* log) -> Routine {
        log->push_back("e-start");
        co_await EndOfFrame{};
        log->push_back("e-after-render");
        co_await EndOfFrame{};
        log->push_back("e-after-render-2");
        // Reached during an end-of-frame pass, so it goes on in the next frame's first pass.
        co_await NextFrame{};
        log->push_back("e-next");
    };
    runner.Start(endOfFrame(&log));
    runner.Start(Counter(&log, "n", 3));
    // The engine loop: step 3 (next frame), ..., step 7 (render, then end of frame).
    for (int frame = 0; frame < 4; ++frame) {
        log.push_back("frame" + std::to_string(frame));
        runner.StepNextFrame();
        log.push_back("render");
        runner.StepEndOfFrame();
    }
    // The routine reaches its first end-of-frame wait before the render of frame 0 and so resumes
    // right after it; the second wait lasts until after the render of frame 1. In frame 2 "e-next"
    // comes before "n2" because that routine was started first.
    EXPECT_EQ(log, (Log{"frame0", "e-start", "n0", "render", "e-after-render", //
                        "frame1", "n1", "render", "e-after-render-2",          //
                        "frame2", "e-next", "n2", "render",                    //
                        "frame3", "nend", "render"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(RoutineRunner, EndOfFrameWaitsOncePerPass) {
    RoutineRunner runner;
    int count = 0;
    auto twice = [](int* count) -> Routine {
        co_await EndOfFrame{};
        ++*count;
        // Reached inside an end-of-frame pass. The same pass must not resume it again, or both
        // counts would come at once.
        co_await EndOfFrame{};
        ++*count;
    };
    runner.Start(twice(&count));
    runner.StepNextFrame();
    runner.StepEndOfFrame();
    EXPECT_EQ(count, 1);
    // No next-frame pass is needed in between: the wait is tied to the passes, not to frames.
    runner.StepEndOfFrame();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(RoutineRunner, StopDestroysTheRoutine) {
    RoutineRunner runner;
    int destroyed = 0, reached = 0;
    RoutineHandle h = runner.Start(HoldsLocal(&destroyed, &reached));
    runner.StepNextFrame();
    EXPECT_EQ(destroyed, 0);
    runner.Stop(h);
    EXPECT_EQ(destroyed, 1); // at once outside a pass
    EXPECT_FALSE(runner.IsRunning(h));
    EXPECT_EQ(runner.Count(), 0u);
    // Handles may outlive their routine, so stopping one that is gone does nothing.
    runner.Stop(h); // unknown now: ignored
    runner.StepNextFrame();
    EXPECT_EQ(reached, 1);

    // Stopped before its first step: it disappears from the runner and its body never runs.
    RoutineHandle notStepped = runner.Start(HoldsLocal(&destroyed, &reached));
    runner.Stop(notStepped);
    EXPECT_EQ(runner.Count(), 0u);
    runner.StepNextFrame();
    EXPECT_EQ(reached, 1);
}

TEST(RoutineRunner, StopInsideAPassTakesEffectAtOnceAndDestroysAtTheEnd) {
    RoutineRunner runner;
    Log log;
    int destroyed = 0;
    RoutineHandle victim;
    RoutineHandle self;
    // Both handles are passed by address, as they are known only after Start returns, while the
    // routine has to exist before that.
    auto stopper = [](RoutineRunner* runner, RoutineHandle* victim, RoutineHandle* self, Log* log,
                      int* destroyed) -> Routine {
        Tracked mine(destroyed);
        runner->Stop(*victim);
        log->push_back(runner->IsRunning(*victim) ? "victim running" : "victim stopped");
        // A coroutine can't have its frame destroyed while it is running, so the stop only marks
        // it. The code up to the next pause still runs.
        runner->Stop(*self); // stopping itself: no further step, destroyed after the pass
        log->push_back("after self stop");
        co_await NextFrame{};
        log->push_back("never");
    };
    self = runner.Start(stopper(&runner, &victim, &self, &log, &destroyed));
    victim = runner.Start(Counter(&log, "victim", 1));
    runner.StepNextFrame();
    // The victim comes later in the same pass and had not been stepped yet. Its log stays empty,
    // so the pass must skip routines that were stopped while it was under way.
    EXPECT_EQ(log, (Log{"victim stopped", "after self stop"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runner.Count(), 0u);
    runner.StepNextFrame();
    EXPECT_EQ(log.size(), 2u);
}

TEST(RoutineRunner, StoppingAWaitedRoutineReleasesTheWaiter) {
    RoutineRunner runner;
    Log log;
    // This routine never ends by itself, so only a stop can release whoever waits for it.
    RoutineHandle forever = runner.Start([](Log*) -> Routine {
        for (;;)
            co_await NextFrame{};
    }(&log));
    auto waiter = [](RoutineRunner* runner, RoutineHandle other, Log* log) -> Routine {
        co_await runner->WaitFor(other);
        log->push_back("released");
    };
    runner.Start(waiter(&runner, forever, &log));
    runner.StepNextFrame();
    runner.StepNextFrame();
    EXPECT_TRUE(log.empty());
    // Waiting means waiting until the other is no longer running, whether it ended or was stopped.
    // Otherwise the waiter would hang for good.
    runner.Stop(forever);
    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"released"}));
}

TEST(RoutineRunner, StopAllOutsideAndInsideAPass) {
    RoutineRunner runner;
    int destroyed = 0, reached = 0;
    runner.Start(HoldsLocal(&destroyed, &reached));
    runner.Start(HoldsLocal(&destroyed, &reached));
    runner.StepNextFrame();
    runner.StopAll();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(runner.Count(), 0u);

    Log log;
    auto stopsAll = [](RoutineRunner* runner, Log* log) -> Routine {
        // Started just before StopAll in the same pass, so it must be stopped too, although this
        // pass wouldn't have stepped it.
        runner->Start(Counter(log, "started", 1));
        runner->StopAll();
        log->push_back("stopped all");
        co_await NextFrame{};
        log->push_back("never");
    };
    runner.Start(stopsAll(&runner, &log));
    runner.Start(Counter(&log, "later", 1));
    runner.StepNextFrame();
    // None of the three goes on: the caller stops at its pause, "later" is skipped in this pass,
    // and "started" never gets a step.
    EXPECT_EQ(log, (Log{"stopped all"}));
    EXPECT_EQ(runner.Count(), 0u);
    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"stopped all"}));
}

TEST(RoutineRunner, ExceptionLeavesThePassAndTheRunnerGoesOn) {
    RoutineRunner runner;
    Log log;
    int reached = 0;
    // Started first, so that its exception cuts the pass short before the other routine has its
    // turn.
    RoutineHandle bad = runner.Start(Throws(&reached));
    runner.Start(Counter(&log, "ok", 2));
    runner.StepNextFrame();
    EXPECT_THROW(runner.StepNextFrame(), std::runtime_error);
    EXPECT_FALSE(runner.IsRunning(bad));
    // The routine that threw is removed even though the pass was left by an exception; the other
    // one stays where it was.
    EXPECT_EQ(runner.Count(), 1u);
    EXPECT_EQ(log, (Log{"ok0"})); // the rest of that pass was skipped
    // The runner must no longer think it is inside a pass, or this call would be refused as a
    // nested one.
    runner.StepNextFrame();
    runner.StepNextFrame();
    EXPECT_EQ(log, (Log{"ok0", "ok1", "okend"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(RoutineRunner, RejectsAnEmptyRoutineAndAPassInsideAPass) {
    RoutineRunner runner;
    EXPECT_THROW(runner.Start(Routine{}), std::invalid_argument);
    auto reenters = [](RoutineRunner* runner) -> Routine {
        // The nested pass throws inside the routine. Nothing there catches it, so it ends the
        // routine and comes out of the outer pass.
        runner->StepNextFrame();
        // Without a coroutine keyword in its body the lambda would be an ordinary function and not
        // a routine.
        co_return;
    };
    runner.Start(reenters(&runner));
    EXPECT_THROW(runner.StepNextFrame(), std::logic_error);
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(RoutineRunner, DestroyingTheRunnerDestroysItsRoutines) {
    // Declared outside the block because the locals still count into them while the runner is
    // being destroyed.
    int destroyed = 0, reached = 0;
    {
        RoutineRunner runner;
        runner.Start(HoldsLocal(&destroyed, &reached));
        runner.Start(HoldsLocal(&destroyed, &reached));
        runner.StepNextFrame();
    }
    // Both routines were paused with a live local, and the runner's destructor destroys their
    // frames without resuming them.
    EXPECT_EQ(destroyed, 2);
}
