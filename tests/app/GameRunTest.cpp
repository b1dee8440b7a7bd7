// Whole runs of the built program, headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Run {
    int exitCode = -1;
    std::string out;
};

Run RunGame(const std::string& args) {
    const std::string cmd = std::string(MERGEWOOD_BINARY) + " " + args + " 2>&1";
    Run r;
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
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mergewood-run-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(GameRun, FirstRunWritesTheRecordAndASecondRunReadsItBackUnchanged) {
    const std::string data = (dir / "data").string();
    Run first = RunGame("--headless --frames 120 --data-dir " + data);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const std::string saved = ReadFile(dir / "data" / "GameSave");
    EXPECT_NE(saved.find("\"initialized\":true"), std::string::npos) << saved;

    Run second = RunGame("--headless --frames 120 --data-dir " + data);
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(ReadFile(dir / "data" / "GameSave"), saved);
}

TEST_F(GameRun, ShortRunsAndBadInvocations) {
    EXPECT_EQ(RunGame("--headless --frames 10 --data-dir " + (dir / "d").string()).exitCode, 0);
    Run bad = RunGame("--frames nope");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("usage: mergewood"), std::string::npos);
    EXPECT_EQ(RunGame("--help").exitCode, 0);
}

TEST_F(GameRun, BadContentStopsWithOneLineNamingTheFile) {
    fs::copy(MERGEWOOD_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    std::ofstream(dir / "assets" / "resources" / "ResourcesData.json")
        << R"({"type": "ResourcesData", "holdMinPeriod": "x"})";
    Run r = RunGame("--headless --frames 60 --assets " + (dir / "assets").string() + " --data-dir " +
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
    Run r = RunGame("--headless --frames 60 --dump-ui --data-dir " + (dir / "d").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"name\":\"AddWorkerButton\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"rect\":["), std::string::npos) << r.out;
}

} // namespace
