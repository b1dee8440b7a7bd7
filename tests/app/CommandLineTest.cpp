/*
 * Checks how a list of arguments becomes a CommandLine, without starting the game. One test passes
 * many options at once and reads back each field, then tries alone those that cannot join the list
 * or whose defaults matter. A table of refused lists is checked against a piece of the reason
 * given, and the last test searches the help text. The lists hold options only, with no program
 * name in front.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Returns an empty optional when the arguments are refused, and copies the reason out only if the
// caller asks for it. Tests that dereference the result directly therefore depend on their
// arguments being valid.
std::optional<CommandLine> Parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto cl = CommandLine::Parse(args, e);
    if (error) *error = e;
    return cl;
}

TEST(CommandLine, ReadsEveryOption) {
    // The options here must be allowed together: --replay and --record name different files,
    // --screenshot-frame comes with --screenshot, and --headless is absent because --screenshot
    // needs a window.
    auto cl = Parse({"--frames",
                     "120",
                     "--fixed-dt",
                     "0.02",
                     "--seed",
                     "7",
                     "--data-dir",
                     "d",
                     "--assets",
                     "a",
                     "--replay",
                     "r.txt",
                     "--record",
                     "w.txt",
                     "--screenshot",
                     "o.png",
                     "--screenshot-frame",
                     "5",
                     "--window",
                     "600x800",
                     "--dump-ui",
                     "--stats",
                     "--dump-state",
                     "s.json",
                     "--report",
                     "out",
                     "--mute"});
    ASSERT_TRUE(cl);
    EXPECT_FALSE(cl->headless);
    // Options such as the frame count are optionals, so the star also relies on the value having
    // been given.
    EXPECT_EQ(*cl->frames, 120);
    EXPECT_FLOAT_EQ(*cl->fixedDt, 0.02f);
    EXPECT_EQ(*cl->seed, 7u);
    EXPECT_EQ(cl->dataDir, "d");
    EXPECT_EQ(cl->assetsDir, "a");
    EXPECT_EQ(cl->replayFile, "r.txt");
    EXPECT_EQ(cl->recordFile, "w.txt");
    EXPECT_EQ(cl->screenshotFile, "o.png");
    EXPECT_EQ(*cl->screenshotFrame, 5);
    EXPECT_EQ(cl->windowWidth, 600);
    EXPECT_EQ(cl->windowHeight, 800);
    EXPECT_TRUE(cl->dumpUi);
    EXPECT_TRUE(cl->stats);
    EXPECT_EQ(cl->dumpStateFile, "s.json");
    EXPECT_EQ(cl->reportDir, "out");
    // Not given above, since --autoplay and --replay both feed the input; an unset strategy reads
    // as an empty string.
    EXPECT_EQ(cl->autoplay, "");
    EXPECT_TRUE(cl->mute);
    EXPECT_FALSE(Parse({})->mute); // sound is on by default
    // Tried in a list of its own because --audio-out needs --headless, which in turn needs
    // --frames.
    EXPECT_EQ(Parse({"--headless", "--frames", "1", "--audio-out", "a.wav"})->audioOutFile, "a.wav");
    EXPECT_EQ(Parse({"--autoplay", "greedy"})->autoplay, "greedy");
    EXPECT_EQ(Parse({"--autoplay", "casual"})->autoplay, "casual");
    EXPECT_TRUE(Parse({"--check-invariants"})->checkInvariants);
    EXPECT_EQ(*Parse({"--clock", "1700000000"})->clock, 1700000000);
    // Without the option there is no value at all, which differs from any time that could be
    // given.
    EXPECT_FALSE(Parse({})->clock);
    EXPECT_FLOAT_EQ(Parse({"--scene-scale", "0.5"})->sceneScale, 0.5f);
    EXPECT_FLOAT_EQ(Parse({})->sceneScale, 0.0f); // automatic
}

TEST(CommandLine, BadFlagsAreRefusedWithAReason) {
    // Each entry pairs a list with a piece of the expected reason, so the rest of the message may
    // change freely. A list should break one rule only: the empty --audio-out path comes with
    // --headless and --frames, so that neither of those can be the reason for refusal.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option"},
        {{"--headless"}, "needs --frames"},
        {{"--frames"}, "needs"},
        {{"--frames", "-3"}, "not a whole number"},
        {{"--frames", "12x"}, "not a whole number"},
        {{"--fixed-dt", "0"}, "frame time"},
        {{"--fixed-dt", "nan"}, "frame time"},
        {{"--seed", "-1"}, "--seed"},
        {{"--window", "540"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--data-dir", ""}, "needs a path"},
        {{"--replay", "x", "--record", "x"}, "same file"},
        {{"--headless", "--frames", "5", "--screenshot", "a.png"}, "needs a window"},
        {{"--screenshot-frame", "3"}, "needs --screenshot"},
        {{"--autoplay", "lazy"}, "not a strategy"},
        {{"--autoplay", "greedy", "--replay", "r.txt"}, "both feed the input"},
        {{"--report", ""}, "needs a folder"},
        {{"--audio-out", "a.wav"}, "--audio-out needs --headless"},
        {{"--headless", "--frames", "1", "--audio-out", ""}, "needs a path"},
        {{"--clock", "0"}, "Unix seconds"},
        {{"--clock", "soon"}, "Unix seconds"},
        {{"--clock"}, "needs Unix seconds"},
        {{"--scene-scale", "0.1"}, "0.25 to 1"},
        {{"--scene-scale", "2"}, "0.25 to 1"},
        {{"--scene-scale", "nan"}, "0.25 to 1"},
    };
    // args[0] labels a failure, so no list in the table may be empty.
    for (auto& [args, reason] : cases) {
        std::string error;
        EXPECT_FALSE(Parse(args, &error)) << args[0];
        EXPECT_NE(error.find(reason), std::string::npos) << args[0] << ": " << error;
    }
}

// What a first-time player reads: how to play and how to leave, and the sound switches.
TEST(CommandLine, HelpNamesTheControlsAndTheSoundOptions) {
    const std::string usage = CommandLine::Usage();
    // The search is case-sensitive, and each missing word is reported by itself.
    for (const char* words : {"mouse", "finger", "swipe to pan", "Escape", "Android back key", "--mute",
                              "--audio-out FILE.wav", "xvfb-run"})
        EXPECT_NE(usage.find(words), std::string::npos) << words;
}

} // namespace
