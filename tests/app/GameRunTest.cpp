// Whole runs of the built program, headless.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using support::RunProgram;

std::string ReadFile(const fs::path& p) {
    return support::ReadWholeFile(p);
}

// GoogleTest builds a new fixture for each test, so the folder is shared by the runs within one
// test but not between tests.
class GameRun : public ::testing::Test {
protected:
    support::TempFolder dir{"run"};
};

// Both runs use the same data folder and get no input, so the second has to load the first one's
// record and leave its text the same to the byte.
TEST_F(GameRun, FirstRunWritesTheRecordAndASecondRunReadsItBackUnchanged) {
    const std::string data = (dir / "data").string();
    support::ProgramRun first = RunProgram("--headless --frames 120 --data-dir " + data);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const std::string saved = ReadFile(dir / "data" / "GameSave");
    EXPECT_NE(saved.find("\"initialized\":true"), std::string::npos) << saved;

    support::ProgramRun second = RunProgram("--headless --frames 120 --data-dir " + data);
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(ReadFile(dir / "data" / "GameSave"), saved);
}

// A bad option value is told apart from a failed run by its exit code: 2 with the usage text,
// where the content and replay errors below give 1. Asking for help counts as success.
TEST_F(GameRun, ShortRunsAndBadInvocations) {
    EXPECT_EQ(RunProgram("--headless --frames 10 --data-dir " + (dir / "d").string()).exitCode, 0);
    support::ProgramRun bad = RunProgram("--frames nope");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("usage: mergewood"), std::string::npos);
    EXPECT_EQ(RunProgram("--help").exitCode, 0);
}

// Breaks one file in two ways, first with a field of the wrong type, then by removing it. The
// shipped assets are copied first because the test overwrites and deletes content.
TEST_F(GameRun, BadContentStopsWithOneLineNamingTheFile) {
    fs::copy(MERGEWOOD_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    // Opening the stream empties the copied file, and the temporary closes at the end of the
    // statement, so the program finds just this text.
    std::ofstream(dir / "assets" / "resources" / "ResourcesData.json")
        << R"({"type": "ResourcesData", "holdMinPeriod": "x"})";
    support::ProgramRun r = RunProgram("--headless --frames 60 --assets " + (dir / "assets").string() +
                                       " --data-dir " + (dir / "d").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("resources/ResourcesData.json"), std::string::npos) << r.out;
    // The field is expected as a path within the file, slash included, so that the message leads
    // to the value and not only to the file.
    EXPECT_NE(r.out.find("/holdMinPeriod"), std::string::npos) << r.out;

    // Now the file is absent, so there is no field to report and only the resource's name is
    // looked for.
    fs::remove(dir / "assets" / "resources" / "ResourcesData.json");
    r = RunProgram("--headless --frames 60 --assets " + (dir / "assets").string() + " --data-dir " +
                   (dir / "d").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("ResourcesData"), std::string::npos) << r.out;
}

// The --stats lines as the README gives them; -1 where a line or value is missing.
struct Stats {
    int frames = -1;
    double firstFrame = -1.0, loaded = -1.0, mean = -1.0, p99 = -1.0, max = -1.0;
};

// Each line is tried against all three patterns. sscanf stops at the first mismatch and leaves the
// remaining fields alone, so the -1 defaults survive: "startup ms first frame 12.5 loaded -" sets
// firstFrame to 12.5 and keeps loaded at -1.
Stats ReadStats(const std::string& out) {
    Stats s;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), "frames %d", &s.frames);
        std::sscanf(line.c_str(), "startup ms first frame %lf loaded %lf", &s.firstFrame, &s.loaded);
        std::sscanf(line.c_str(), "frame ms mean %lf p99 %lf max %lf", &s.mean, &s.p99, &s.max);
    }
    return s;
}

// Times differ from run to run, so only their signs and order are checked, while the frame count
// must be exact. A missing value fails too, since -1 breaks these bounds.
TEST_F(GameRun, StatsGiveTheStartUpTimesAndTheWholeFrames) {
    support::ProgramRun r = RunProgram("--headless --frames 60 --stats --data-dir " + (dir / "d").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Stats s = ReadStats(r.out);
    EXPECT_EQ(s.frames, 60) << r.out;
    EXPECT_GT(s.firstFrame, 0.0) << r.out;
    EXPECT_GE(s.loaded, s.firstFrame) << r.out;
    EXPECT_GE(s.p99, 0.0) << r.out;
    EXPECT_GE(s.max, s.p99) << r.out;

    // One frame is too few for start-up to finish: the game never became ready.
    r = RunProgram("--headless --frames 1 --stats --data-dir " + (dir / "e").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    s = ReadStats(r.out);
    EXPECT_EQ(s.frames, 1) << r.out;
    EXPECT_GT(s.firstFrame, 0.0) << r.out;
    // firstFrame above zero has shown that the start-up line was printed, so -1 here comes from
    // its loaded value and not from a lost line.
    EXPECT_EQ(s.loaded, -1.0) << r.out;
}

TEST_F(GameRun, DumpUiListsTheVisibleButtonsAndTexts) {
    support::ProgramRun r = RunProgram("--headless --frames 60 --dump-ui --data-dir " + (dir / "d").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"name\":\"AddWorkerButton\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"rect\":["), std::string::npos) << r.out;
}

} // namespace

namespace {

// The first run plays the handwritten script and records it; the second plays that recording and
// records again. The recordings are compared with each other, not with the script, whose comment
// line and layout a recording need not repeat. Each run has its own data folder, or the second
// would start from the first one's save.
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
    // Frame count and seed are shared, so input is the only thing that could make the runs differ.
    const std::string common = " --headless --frames 120 --seed 5";
    support::ProgramRun first =
        RunProgram("--replay " + script.string() + " --record " + (dir / "a.txt").string() + " --data-dir " +
                   (dir / "d1").string() + " --dump-state " + (dir / "s1.json").string() + common);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    support::ProgramRun second = RunProgram(
        "--replay " + (dir / "a.txt").string() + " --record " + (dir / "b.txt").string() + " --data-dir " +
        (dir / "d2").string() + " --dump-state " + (dir / "s2.json").string() + common);
    ASSERT_EQ(second.exitCode, 0) << second.out;

    const std::string a = ReadFile(dir / "a.txt"), b = ReadFile(dir / "b.txt");
    // Guards the next comparison: two empty recordings would be equal as well.
    EXPECT_NE(a.find("down 270 400"), std::string::npos) << a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(ReadFile(dir / "d1" / "GameSave"), ReadFile(dir / "d2" / "GameSave"));
    // The whole scene ends alike: money, texts, every object's pose.
    const std::string s1 = ReadFile(dir / "s1.json");
    // Again a check that there is something to compare; only the start of the scene is printed on
    // failure.
    EXPECT_NE(s1.find("\"currentMoney\""), std::string::npos) << s1.substr(0, 400);
    EXPECT_EQ(s1, ReadFile(dir / "s2.json"));
}

// The first line is valid and the second is not, so the expected ":2" shows that lines are counted
// from one.
TEST_F(GameRun, ABadReplayLineStopsWithTheFileAndLine) {
    const fs::path script = dir / "bad.txt";
    std::ofstream(script) << "0 down 1 2\n1 wiggle 3 4\n";
    support::ProgramRun r = RunProgram("--headless --frames 10 --replay " + script.string() + " --data-dir " +
                                       (dir / "d").string());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("bad.txt:2"), std::string::npos) << r.out;
}

} // namespace

namespace {

using Json = nlohmann::json;

// Puts level-0 workers from the shipped template into the level as level entities, at (x, z) on the
// merge area: the shipped game gets its workers from the add-worker upgrade only.
void AddWorkersToLevel(const fs::path& assets, const std::vector<std::pair<float, float>>& places) {
    // The level is rewritten in place, so `assets` must be a test's own copy.
    const fs::path levelFile = assets / "levels" / "Level1.json";
    Json level = Json::parse(ReadFile(levelFile));
    const Json worker = Json::parse(ReadFile(assets / "templates" / "Worker0.json"));
    for (size_t n = 0; n < places.size(); ++n) {
        // The same template goes in once per place, so a prefix for each copy keeps the ids apart.
        const std::string prefix = "extra" + std::to_string(n);
        // A std::function, because the lambda has to call itself for nested arrays and objects. It
        // changes only strings that start with "#", the references: for the first worker "#worker"
        // becomes "#extra0worker".
        std::function<Json(Json)> rename = [&](Json v) -> Json {
            if (v.is_string() && v.get<std::string>().starts_with("#"))
                return "#" + prefix + v.get<std::string>().substr(1);
            if (v.is_array() || v.is_object())
                for (auto& item : v)
                    item = rename(item);
            return v;
        };
        for (Json o : worker["objects"]) {
            o = rename(o);
            // Ids and parents are written without "#", so rename has left them alone and they get
            // the prefix here. Without it the renamed references would point at nothing.
            o["id"] = prefix + o["id"].get<std::string>();
            if (o.contains("parent")) {
                o["parent"] = prefix + o["parent"].get<std::string>();
            } else {
                // Only the template's root has no parent: it is hung under the level and moved to
                // its place. The other objects keep their own positions.
                o["parent"] = "level";
                o["position"] = {places[n].first, 0.11, places[n].second};
            }
            level["objects"].push_back(o);
        }
        // Relies on the level's first object having the levelEntities list in its first behaviour,
        // and on the template's root having the id "worker".
        level["objects"][0]["behaviours"][0]["levelEntities"].push_back("#" + prefix + "worker");
    }
    std::ofstream(levelFile) << level.dump(1);
}

// The --dump-ui lines of live objects taken at `at`, in print order.
std::vector<Json> DumpedObjects(const std::string& out, const std::string& at) {
    // Keeps workers and work spots together in one list. Buttons and texts have no "entity" and
    // are left out; a line that starts with "{" but is not JSON makes parse throw.
    std::vector<Json> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("{")) continue;
        Json j = Json::parse(line);
        if (j.value("at", "") == at && j.contains("entity")) objects.push_back(j);
    }
    return objects;
}

// Gives a point as replay lines write it, with fractions cut off: [270.9, 400.2] becomes "270
// 400".
std::string Point(const Json& screen) {
    return std::to_string(static_cast<int>(screen[0].get<double>())) + " " +
           std::to_string(static_cast<int>(screen[1].get<double>()));
}

// A first run without input finds out where the workers and the wood spot are on screen; the
// script is then built from those points and played twice. The points hold only because every run
// shares the seed and the assets and starts on an unused data folder.
TEST_F(GameRun, AReplayDragsTwoWorkersIntoOneAndAThirdOntoTheWoodSpot) {
    fs::copy(MERGEWOOD_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    AddWorkersToLevel(dir / "assets", {{-2.0f, -2.6f}, {0.0f, -2.6f}, {2.0f, -2.6f}});
    const std::string common = " --headless --dump-ui --seed 3 --assets " + (dir / "assets").string();
    support::ProgramRun look = RunProgram("--frames 60 --data-dir " + (dir / "d0").string() + common);
    ASSERT_EQ(look.exitCode, 0) << look.out;
    const std::vector<Json> start = DumpedObjects(look.out, "start");
    // Three added workers and at least one work spot are needed. The workers are picked by index
    // below, which relies on them being printed ahead of the spots.
    ASSERT_GE(start.size(), 4u) << look.out;
    const std::string a = Point(start[0]["screen"]), b = Point(start[1]["screen"]),
                      c = Point(start[2]["screen"]);
    std::string wood;
    for (const Json& o : start)
        if (o["entity"] == "WorkSpot" && o["ID"] == 1) wood = Point(o["screen"]);
    // An empty point would leave the script with moves that have no coordinates, so the test stops
    // here.
    ASSERT_FALSE(wood.empty()) << look.out;

    const fs::path script = dir / "drags.txt";
    // The first drag drops one worker on another and lifts at frame 10; the second starts at 20,
    // so the two never overlap. It carries the third worker to the wood spot.
    std::ofstream(script) << "0 down " << a << "\n4 move " << b << "\n8 move " << b << "\n10 up " << b << "\n"
                          << "20 down " << c << "\n24 move " << wood << "\n28 move " << wood << "\n30 up "
                          << wood << "\n";
    std::vector<std::vector<Json>> ends;
    for (const char* data : {"d1", "d2"}) {
        support::ProgramRun run = RunProgram("--frames 120 --replay " + script.string() + " --data-dir " +
                                             (dir / data).string() + common);
        // A failed run ends the test before its output is used, so `ends` holds two entries once
        // the loop is over.
        ASSERT_EQ(run.exitCode, 0) << run.out;
        ends.push_back(DumpedObjects(run.out, "exit"));
    }
    EXPECT_EQ(ends[0], ends[1]); // same seed, content and input: same end
    std::vector<std::string> workers;
    for (const Json& o : ends[0])
        if (o["entity"] == "Character")
            workers.push_back(std::to_string(o["level"].get<int>()) + " " + o["state"].get<std::string>());
    // Sorted so that the check does not depend on the order in which workers are printed.
    std::sort(workers.begin(), workers.end());
    // Three workers of level 0 went in: two became one of level 1, which stands free, and the
    // third kept its level and is at work.
    EXPECT_EQ(workers, (std::vector<std::string>{"0 Work", "1 Free"}));
    for (const Json& o : ends[0])
        if (o["entity"] == "WorkSpot" && o["ID"] == 1) {
            // Read after the third worker was dropped there: the spot still has one slot open.
            EXPECT_EQ(o["freeSlots"], 1);
        }
}

} // namespace
