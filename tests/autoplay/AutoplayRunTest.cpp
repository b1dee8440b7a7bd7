// Whole headless runs of the automatic player through the built program.
#include "RunTable.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using support::ReadWholeFile;
using support::RunProgram;

namespace {

class AutoplayRun : public ::testing::Test {
protected:
    support::TempFolder dir{"autoplay", support::TempFolder::Where::Memory};

    std::string Args(const std::string& name, long frames) const {
        return "--headless --frames " + std::to_string(frames) + " --seed 11 --autoplay greedy --data-dir " +
               (dir / (name + "-data")).string() + " --report " + (dir / (name + "-report")).string();
    }
    std::string Csv(const std::string& name) const {
        return ReadWholeFile(dir / (name + "-report") / "run.csv");
    }
    std::string Saved(const std::string& name) const {
        return ReadWholeFile(dir / (name + "-data") / "GameSave");
    }
};

TEST_F(AutoplayRun, TheSameSeedPlaysTheSameGameTwice) {
    constexpr long threeMinutes = 3 * 60 * 60;
    for (const char* name : {"a", "b"}) {
        const auto r = RunProgram(Args(name, threeMinutes));
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    EXPECT_EQ(Csv("a"), Csv("b"));
    EXPECT_EQ(Saved("a"), Saved("b"));

    // And it did play: bought, placed and merged workers, and the table has a row a second.
    const RunTable t = RunTable::Parse(Csv("a"));
    // Start-up takes a few of the frames.
    ASSERT_GT(t.Rows(), 170u);
    EXPECT_EQ(t["seconds"].back(), static_cast<double>(t.Rows() - 1));
    EXPECT_GT(t["actions"].back(), 10);
    EXPECT_GE(t.FirstRise("making_spots_working"), 0);
    EXPECT_GE(t.FirstRise("workers_level_1"), 0);
    EXPECT_NE(Saved("a").find("\"targetSpotID\":1"), std::string::npos) << "a worker saved at the wood spot";
}

TEST_F(AutoplayRun, ItsRecordedInputReplaysTheSameGame) {
    // The player acts only through input: what a recording holds is the whole game.
    const std::string recording = (dir / "input.txt").string();
    auto r = RunProgram(Args("live", 3600) + " --record " + recording);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    r = RunProgram("--headless --frames 3600 --seed 11 --replay " + recording + " --data-dir " +
                   (dir / "replayed-data").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(ReadWholeFile(recording).find(" down "), std::string::npos);
    EXPECT_EQ(Saved("live"), Saved("replayed"));
}

TEST_F(AutoplayRun, ReportsWithoutGnuplotKeepTheTableAndWarnOnce) {
    const auto r = RunProgram(Args("bare", 300), "PATH=" + dir.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    size_t warnings = 0;
    for (size_t at = r.out.find("gnuplot"); at != std::string::npos; at = r.out.find("gnuplot", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << r.out;
    EXPECT_NE(r.out.find("warning"), std::string::npos) << r.out;
    const RunTable t = RunTable::Parse(Csv("bare"));
    EXPECT_EQ(t.names.front(), "seconds");
    EXPECT_GE(t.Rows(), 4u);
    EXPECT_FALSE(fs::exists(dir / "bare-report" / "money.png"));
}

TEST_F(AutoplayRun, ReportsDrawThreePlotsWithGnuplot) {
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
    const auto r = RunProgram(Args("plots", 600));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    for (const char* png : {"money.png", "workers.png", "progress.png"}) {
        const std::string image = ReadWholeFile(dir / "plots-report" / png);
        EXPECT_EQ(image.substr(0, 4), "\x89PNG") << png;
    }
}

TEST_F(AutoplayRun, AReportFolderThatCannotBeMadeEndsTheRunWithOneError) {
    ASSERT_TRUE(std::ofstream(dir / "file") << "x");
    const auto r = RunProgram("--headless --frames 120 --autoplay greedy --data-dir " + (dir / "d").string() +
                              " --report " + (dir / "file" / "report").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("run.csv"), std::string::npos) << r.out;
}

} // namespace
