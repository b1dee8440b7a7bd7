/*
 * Checks that Log makes one line of each message and sends it to the right place. A living
 * LogCapture collects the messages, the innermost one first in line; without one they go to stderr
 * with a prefix.
 */
#include "platform/log/Log.h"

#include <gtest/gtest.h>

using platform::Log;
using platform::LogCapture;
using platform::LogLevel;

namespace {

TEST(Log, ACaptureCollectsOneLinePerMessageWithItsLevel) {
    LogCapture capture;
    // The inner newline becomes a space and the trailing one is dropped.
    Log::Error("first\nsecond\n");
    Log::Warning("careful");
    Log::Info("fyi");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].text, "first second");
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "careful"));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "careful"));
    EXPECT_EQ(capture.Find(LogLevel::Info, "fy"), std::vector<std::string>{"fyi"});
}

TEST(Log, TheInnermostCaptureCollectsAndStderrGetsTheRestWithAPrefix) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("inside");
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    Log::Info("outside");
    ASSERT_EQ(outer.Lines().size(), 1u);
    EXPECT_EQ(outer.Lines()[0].text, "outside");
}

TEST(Log, WithoutACaptureEachMessageIsOnePrefixedLineOnStderr) {
    ::testing::internal::CaptureStderr();
    // "\r\n" turns into a single space, not two. Info lines carry no level word after the program
    // prefix.
    Log::Error("broken\r\nthing");
    Log::Warning("odd");
    Log::Info("note");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "mergewood: error: broken thing\nmergewood: warning: odd\nmergewood: note\n");
}

} // namespace
