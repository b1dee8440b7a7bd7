/*
 * Pins down how Event treats its handlers during a raise. Handlers run in the order they
 * subscribed, and the set that runs is fixed when Invoke begins, so later subscriptions wait. An
 * exception leaves Invoke at once and skips the remaining handlers. Arguments declared as
 * references reach the handler as the caller's own object, which lets a handler move a routine
 * out.
 */
#include "runtime/Event.h"
#include "platform/routines/Routine.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using Tamsel::Event;

TEST(Event, RaisingWithoutHandlersDoesNothing) {
    Event<int> e;
    EXPECT_FALSE(e.HasHandlers());
    e.Invoke(3);
}

TEST(Event, HandlersRunInSubscriptionOrderWithTheSameArguments) {
    Event<int, std::string> e;
    std::vector<std::string> log;
    e += [&](int n, std::string s) { log.push_back("a" + std::to_string(n) + s); };
    e += [&](int n, const std::string& s) { log.push_back("b" + std::to_string(n) + s); };
    EXPECT_TRUE(e.HasHandlers());
    e.Invoke(7, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"a7x", "b7x"}));
}

TEST(Event, AHandlerSubscribingDuringARaiseRunsFromTheNextRaise) {
    Event<> e;
    std::vector<std::string> log;
    std::string tag = "first";
    // Subscribing many more handlers while running must not move the running one: its capture is
    // read after the subscriptions.
    e += [&, tag] {
        for (int i = 0; i < 100; ++i)
            e += [&] { log.push_back("late"); };
        log.push_back(tag);
    };
    e += [&] { log.push_back("second"); };
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    e.Invoke();
    // The first raise added 100 handlers. The second runs those after the two original ones, while
    // the 100 it adds itself stay silent.
    EXPECT_EQ(log.size(), 2u + 100u); // the ones added now wait for the raise after
}

TEST(Event, AThrowingHandlerStopsTheRestOfTheRaise) {
    Event<> e;
    int after = 0;
    e += [] { throw std::runtime_error("stop"); };
    e += [&] { ++after; };
    EXPECT_THROW(e.Invoke(), std::runtime_error);
    EXPECT_EQ(after, 0);
}

namespace {
platform::Routine Steps(int* count) {
    for (;;) {
        ++*count;
        co_await platform::NextFrame{};
    }
}
} // namespace

TEST(Event, ARoutineHandlerTakesTheRoutineOver) {
    Event<platform::Routine&> e;
    std::vector<platform::Routine> taken;
    e += [&](platform::Routine& r) { taken.push_back(std::move(r)); };
    int count = 0;
    platform::Routine r = Steps(&count);
    e.Invoke(r);
    // The handler moved from the caller's variable through the reference, leaving it empty.
    EXPECT_FALSE(r);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].Step());
    // A count of 1 after one Step shows that the body had not run before that.
    EXPECT_EQ(count, 1);
}
