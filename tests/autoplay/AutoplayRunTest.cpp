// Whole headless runs of the automatic player through the built program.
#include "RunTable.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using support::ReadWholeFile;
using support::RunProgram;

namespace {

// Every test gets a temporary folder of its own, and the name of a run keeps its data and report
// apart from those of other runs in it.
class AutoplayRun : public ::testing::Test {
protected:
    support::TempFolder dir{"autoplay", support::TempFolder::Where::Memory};

    // The seed is fixed, so two runs that differ only in name must give the same results. Run "a"
    // saves into a-data and reports into a-report, which is where the readers below look.
    std::string Args(const std::string& name, long frames, const std::string& player = "greedy") const {
        return "--headless --frames " + std::to_string(frames) + " --seed 11 --autoplay " + player +
               " --data-dir " + (dir / (name + "-data")).string() + " --report " +
               (dir / (name + "-report")).string();
    }
    std::string Csv(const std::string& name) const {
        return ReadWholeFile(dir / (name + "-report") / "run.csv");
    }
    std::string Actions(const std::string& name) const {
        return ReadWholeFile(dir / (name + "-report") / "actions.log");
    }
    std::string Saved(const std::string& name) const {
        return ReadWholeFile(dir / (name + "-data") / "GameSave");
    }
};

TEST_F(AutoplayRun, TheSameSeedPlaysTheSameGameTwice) {
    // Frames, not seconds: at 60 frames to a game second this is 10800.
    constexpr long threeMinutes = 3 * 60 * 60;
    for (const char* name : {"a", "b"}) {
        const auto r = RunProgram(Args(name, threeMinutes));
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    // Compared as whole texts, so a single differing digit in any second fails.
    EXPECT_EQ(Csv("a"), Csv("b"));
    EXPECT_EQ(Saved("a"), Saved("b"));

    // And it did play: bought, placed and merged workers, and the table has a row a second.
    const RunTable t = RunTable::Parse(Csv("a"));
    // Start-up takes a few of the frames.
    ASSERT_GT(t.Rows(), 170u);
    // Rows count the seconds from 0 without gaps, so a table of 175 rows has to end at 174.
    EXPECT_EQ(t["seconds"].back(), static_cast<double>(t.Rows() - 1));
    EXPECT_GT(t["actions"].back(), 10);
    // FirstRise gives the row where a column first went up, or a negative number if it never did.
    EXPECT_GE(t.FirstRise("making_spots_working"), 0);
    EXPECT_GE(t.FirstRise("workers_level_1"), 0);
    EXPECT_NE(Saved("a").find("\"targetSpotID\":1"), std::string::npos) << "a worker saved at the wood spot";

    // The columns after the first ones, in their order, and what they must agree with.
    const std::vector<std::string> last = {
        "actions",      "worker_price", "income_price",        "next_lock_price",
        "income_level", "areas_open",   "building_kinds_seen", "workers_live"};
    // Must hold before the next line, which steps back that many names from the end.
    ASSERT_GE(t.names.size(), last.size());
    EXPECT_EQ(std::vector<std::string>(t.names.end() - static_cast<long>(last.size()), t.names.end()), last);
    for (size_t row = 0; row < t.Rows(); ++row) {
        double workers = 0.0;
        for (const std::string& name : t.names)
            if (name.rfind("workers_level_", 0) == 0) workers += t[name][row];
        // The total has to match the sum over the worker level columns, which are found by their
        // prefix so that the test does not depend on how many levels there are.
        ASSERT_EQ(t["workers_live"][row], workers) << "second " << row;
        // -1 marks that there is no lock price to show; a price of 0 is not accepted.
        ASSERT_TRUE(t["next_lock_price"][row] == -1.0 || t["next_lock_price"][row] > 0.0) << "second " << row;
        ASSERT_GE(t["areas_open"][row], 1.0) << "second " << row;
        ASSERT_GE(t["building_kinds_seen"][row], 1.0) << "second " << row;
    }
    // Each worker bought raises the next one's price. Locks only open, so the cheapest one still
    // shut never gets cheaper.
    EXPECT_GT(t["worker_price"].back(), t["worker_price"].front());
    EXPECT_GT(t["income_price"].front(), 0.0);
    EXPECT_GT(t["next_lock_price"].front(), 0.0);
    ASSERT_GE(t.FirstRise("locks_open"), 0);
    const auto& lock = t["next_lock_price"];
    for (size_t row = 1; row < t.Rows(); ++row)
        if (lock[row] != -1.0) {
            // Rows showing -1 are skipped. A price that follows a -1 passes in any case, being
            // larger.
            EXPECT_GE(lock[row], lock[row - 1]) << "second " << row;
        }
}

// actions.log back: the game time of each move.
std::vector<double> MoveTimes(const std::string& log) {
    std::vector<double> times;
    std::istringstream in(log);
    // stod reads the number at the start of the line and ignores the text after it, so each line
    // of the log has to begin with its time.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) times.push_back(std::stod(line));
    return times;
}

// The casual player draws a pause between moves. The test checks that the pauses keep to their
// range and vary, that a seed repeats them, and that the game still gets on.
TEST_F(AutoplayRun, TheCasualPlayerMovesAtAPersonsPaceAndStillGetsOn) {
    constexpr long threeMinutes = 3 * 60 * 60;
    for (const char* name : {"casual", "casual-again"}) {
        const auto r = RunProgram(Args(name, threeMinutes, "casual"));
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    EXPECT_EQ(Actions("casual"), Actions("casual-again"));
    EXPECT_EQ(Csv("casual"), Csv("casual-again"));

    const std::string log = Actions("casual");
    const std::vector<double> times = MoveTimes(log);
    ASSERT_GE(times.size(), 15u) << log;
    // A gap over 8 s is a look that found nothing to do; the drawn gaps spread over the range.
    double shortest = 1e9, longestDrawn = 0.0;
    int drawn = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        // The slack of 0.02 s is a little more than one frame of 1/60 s, as moves can only fall on
        // frames.
        EXPECT_GE(gap, 3.0 - 0.02) << "moves at " << times[i - 1] << " and " << times[i];
        shortest = std::min(shortest, gap);
        if (gap <= 8.0 + 0.02) {
            ++drawn;
            longestDrawn = std::max(longestDrawn, gap);
        }
    }
    // At least half as many drawn pauses as moves, rounded down: 15 moves have 14 gaps, of which 7
    // must be within 8 s.
    EXPECT_GE(drawn, static_cast<int>(times.size() / 2)) << log;
    // A player that always waited the same time would pass the checks on single gaps but fail
    // here.
    EXPECT_GT(longestDrawn - shortest, 2.0) << log;

    EXPECT_NE(log.find("buy a worker"), std::string::npos) << log;
    EXPECT_NE(log.find(" worker on "), std::string::npos) << log;
    const RunTable t = RunTable::Parse(Csv("casual"));
    EXPECT_GE(t.FirstRise("workers_live"), 0);
    EXPECT_GE(t.FirstRise("making_spots_working"), 0);
}

TEST_F(AutoplayRun, ItsRecordedInputReplaysTheSameGame) {
    // The player acts only through input: what a recording holds is the whole game.
    const std::string recording = (dir / "input.txt").string();
    auto r = RunProgram(Args("live", 3600) + " --record " + recording);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The second run has no automatic player, so whatever happens in it comes from the recording.
    // The seed and the number of frames must be the same as in the live run.
    r = RunProgram("--headless --frames 3600 --seed 11 --replay " + recording + " --data-dir " +
                   (dir / "replayed-data").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Makes sure that the recording holds presses; two games without input could match as well.
    EXPECT_NE(ReadWholeFile(recording).find(" down "), std::string::npos);
    // Saved("replayed") reads from replayed-data, the folder given to the second run.
    EXPECT_EQ(Saved("live"), Saved("replayed"));
}

TEST_F(AutoplayRun, ReportsWithoutGnuplotKeepTheTableAndWarnOnce) {
    // The search path is cut down to the test's own folder, where there is no gnuplot, so the
    // outcome is the same on machines that have it installed.
    const auto r = RunProgram(Args("bare", 300), "PATH=" + dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    size_t warnings = 0;
    // Counts each mention of the word, not each line, so a warning that named gnuplot twice would
    // fail.
    for (size_t at = r.out.find("gnuplot"); at != std::string::npos; at = r.out.find("gnuplot", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << r.out;
    EXPECT_NE(r.out.find("warning"), std::string::npos) << r.out;
    const RunTable t = RunTable::Parse(Csv("bare"));
    EXPECT_EQ(t.names.front(), "seconds");
    // 300 frames are five seconds of game time, less the few frames that start-up takes.
    EXPECT_GE(t.Rows(), 4u);
    EXPECT_FALSE(fs::exists(dir / "bare-report" / "money.png"));
}

TEST_F(AutoplayRun, ReportsDrawFourPlotsWithGnuplot) {
    // The shell gives 0 only if it finds the command. Without it there is nothing to draw, so the
    // test is skipped and not failed.
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
    const auto r = RunProgram(Args("plots", 600));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    for (const char* png : {"money.png", "workers.png", "progress.png", "advance.png"}) {
        const std::string image = ReadWholeFile(dir / "plots-report" / png);
        // A PNG file starts with the byte 0x89 and the letters PNG, so a file of that name with
        // other content does not pass.
        EXPECT_EQ(image.substr(0, 4), "\x89PNG") << png;
    }
}

TEST_F(AutoplayRun, AReportFolderThatCannotBeMadeEndsTheRunWithOneError) {
    // A plain file stands where the report's parent folder would have to be, so creating the
    // folder fails whatever rights the user has.
    ASSERT_TRUE(std::ofstream(dir / "file") << "x");
    const auto r = RunProgram("--headless --frames 120 --autoplay greedy --data-dir " + (dir / "d").string() +
                              " --report " + (dir / "file" / "report").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("run.csv"), std::string::npos) << r.out;
}

} // namespace
