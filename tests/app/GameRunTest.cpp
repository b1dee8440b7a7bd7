// Whole runs of the built program, headless.
#include "support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;
};

RunResult RunGame(const std::string& args) {
    const std::string cmd = std::string(MERGEWOOD_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class GameRun : public ::testing::Test {
protected:
    support::TempFolder dir{"run"};
};

TEST_F(GameRun, FirstRunWritesTheRecordAndASecondRunReadsItBackUnchanged) {
    const std::string data = (dir / "data").string();
    RunResult first = RunGame("--headless --frames 120 --data-dir " + data);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const std::string saved = ReadFile(dir / "data" / "GameSave");
    EXPECT_NE(saved.find("\"initialized\":true"), std::string::npos) << saved;

    RunResult second = RunGame("--headless --frames 120 --data-dir " + data);
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(ReadFile(dir / "data" / "GameSave"), saved);
}

TEST_F(GameRun, ShortRunsAndBadInvocations) {
    EXPECT_EQ(RunGame("--headless --frames 10 --data-dir " + (dir / "d").string()).exitCode, 0);
    RunResult bad = RunGame("--frames nope");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("usage: mergewood"), std::string::npos);
    EXPECT_EQ(RunGame("--help").exitCode, 0);
}

TEST_F(GameRun, BadContentStopsWithOneLineNamingTheFile) {
    fs::copy(MERGEWOOD_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    std::ofstream(dir / "assets" / "resources" / "ResourcesData.json")
        << R"({"type": "ResourcesData", "holdMinPeriod": "x"})";
    RunResult r = RunGame("--headless --frames 60 --assets " + (dir / "assets").string() + " --data-dir " +
                          (dir / "d").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("resources/ResourcesData.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/holdMinPeriod"), std::string::npos) << r.out;

    fs::remove(dir / "assets" / "resources" / "ResourcesData.json");
    r = RunGame("--headless --frames 60 --assets " + (dir / "assets").string() + " --data-dir " +
                (dir / "d").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("ResourcesData"), std::string::npos) << r.out;
}

TEST_F(GameRun, DumpUiListsTheVisibleButtonsAndTexts) {
    RunResult r = RunGame("--headless --frames 60 --dump-ui --data-dir " + (dir / "d").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"name\":\"AddWorkerButton\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"rect\":["), std::string::npos) << r.out;
}

} // namespace

namespace {

TEST_F(GameRun, ARecordingReplaysToTheSameInputAndTheSameState) {
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << "# a drag across the level, then a tap on a button\n"
                             "0 down 270 400\n"
                             "3 move 280 420\n"
                             "6 move 300 460\n"
                             "9 up 300 460\n"
                             "20 down 140 78\n"
                             "24 up 140 78\n"
                             "30 key space down\n"
                             "31 key space up\n";
    const std::string common = " --headless --frames 120 --seed 5";
    RunResult first =
        RunGame("--replay " + script.string() + " --record " + (dir / "a.txt").string() + " --data-dir " +
                (dir / "d1").string() + " --dump-state " + (dir / "s1.json").string() + common);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    RunResult second = RunGame("--replay " + (dir / "a.txt").string() + " --record " +
                               (dir / "b.txt").string() + " --data-dir " + (dir / "d2").string() +
                               " --dump-state " + (dir / "s2.json").string() + common);
    ASSERT_EQ(second.exitCode, 0) << second.out;

    const std::string a = ReadFile(dir / "a.txt"), b = ReadFile(dir / "b.txt");
    EXPECT_NE(a.find("down 270 400"), std::string::npos) << a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(ReadFile(dir / "d1" / "GameSave"), ReadFile(dir / "d2" / "GameSave"));
    // The whole scene ends alike: money, texts, every object's pose.
    const std::string s1 = ReadFile(dir / "s1.json");
    EXPECT_NE(s1.find("\"currentMoney\""), std::string::npos) << s1.substr(0, 400);
    EXPECT_EQ(s1, ReadFile(dir / "s2.json"));
}

TEST_F(GameRun, ABadReplayLineStopsWithTheFileAndLine) {
    const fs::path script = dir / "bad.txt";
    std::ofstream(script) << "0 down 1 2\n1 wiggle 3 4\n";
    RunResult r =
        RunGame("--headless --frames 10 --replay " + script.string() + " --data-dir " + (dir / "d").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("bad.txt:2"), std::string::npos) << r.out;
}

} // namespace
