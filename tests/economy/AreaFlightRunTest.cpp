// The area buttons in the shipped game, played headless: shown only towards an open area, a tap
// flies there with the merge area and its free workers, and a record with areas open restores.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

struct Played {
    std::vector<Json> start, exit; // the --dump-ui lines
    Json record;
    int exitCode = -1;
};

const Json* Named(const std::vector<Json>& lines, const std::string& name) {
    for (const Json& l : lines)
        if (l.value("name", "") == name) return &l;
    return nullptr;
}

std::vector<Json> Entities(const std::vector<Json>& lines, const std::string& entity) {
    std::vector<Json> found;
    for (const Json& l : lines)
        if (l.value("entity", "") == entity) found.push_back(l);
    return found;
}

class AreaFlightRun : public ::testing::Test {
protected:
    support::TempFolder folder{"area-flight"};

    Played Play(const std::string& record, const std::string& replay, long frames) {
        const auto data = folder / "data";
        std::filesystem::create_directories(data);
        if (!record.empty()) std::ofstream(data / "GameSave") << record;
        std::string args = "--headless --seed 5 --mute --dump-ui --frames " + std::to_string(frames) +
                           " --data-dir " + data.string();
        if (!replay.empty()) {
            std::ofstream(folder / "taps.replay") << replay;
            args += " --replay " + (folder / "taps.replay").string();
        }
        const support::ProgramRun program = support::RunProgram(args);
        Played run;
        run.exitCode = program.exitCode;
        std::istringstream lines(program.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] != '{') continue;
            Json j = Json::parse(line, nullptr, false);
            if (j.is_discarded()) continue;
            (j.value("at", "") == "start" ? run.start : run.exit).push_back(j);
        }
        run.record = Json::parse(support::ReadWholeFile(data / "GameSave"), nullptr, false);
        return run;
    }
};

TEST_F(AreaFlightRun, TheButtonsLeadOnlyToOpenAreasAndATapFliesThereWithTheFreeWorkers) {
    // A first run: only the first area is open, so neither button shows.
    Played first = Play("", "", 40);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(Named(first.start, "LeftAreaButton"), nullptr);
    EXPECT_EQ(Named(first.start, "RightAreaButton"), nullptr);

    // Area 2's gate paid (its lock is kept under the spot it opens, 12), two free workers and one
    // working there.
    Json record = first.record;
    ASSERT_TRUE(record.is_object());
    for (Json& e : record["workingSpotLockData"]["elements"])
        if (e["key"] == 12) e["value"] = false;
    record["existCharacterInfos"] = Json::array({{{"level", 0}, {"targetSpotID", -1}},
                                                 {{"level", 1}, {"targetSpotID", -1}},
                                                 {{"level", 0}, {"targetSpotID", 12}}});
    Played restored = Play(record.dump(), "", 40);
    const Json* right = Named(restored.start, "RightAreaButton");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ((*right)["text"], "Riverside >");
    EXPECT_EQ(Named(restored.start, "LeftAreaButton"), nullptr);
    const std::vector<Json> workers = Entities(restored.start, "Character");
    ASSERT_EQ(workers.size(), 3u) << "all restored, the one in area 2 too";
    EXPECT_EQ(workers[2]["state"], "Work");
    EXPECT_EQ(workers[2]["spot"], 12);

    // Tap it, and wait out the one-second flight.
    const Json& rect = (*right)["rect"];
    const int x = int(rect[0].get<double>() + rect[2].get<double>() / 2);
    const int y = int(rect[1].get<double>() + rect[3].get<double>() / 2);
    std::ostringstream taps;
    taps << "50 down " << x << ' ' << y << "\n53 up " << x << ' ' << y << '\n';
    Played flown = Play(record.dump(), taps.str(), 150);
    ASSERT_EQ(flown.exitCode, 0);
    const Json* left = Named(flown.exit, "LeftAreaButton");
    ASSERT_NE(left, nullptr) << "area 2 leads back";
    EXPECT_EQ((*left)["text"], "< Meadow");
    EXPECT_EQ(Named(flown.exit, "RightAreaButton"), nullptr) << "area 3 is still closed";

    const std::vector<Json> before = Entities(flown.start, "Character");
    const std::vector<Json> after = Entities(flown.exit, "Character");
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 2; ++i) { // the free workers stand where they stood on screen
        EXPECT_EQ(after[i]["state"], "Free");
        EXPECT_NEAR(after[i]["screen"][0].get<double>(), before[i]["screen"][0].get<double>(), 1.0);
        EXPECT_NEAR(after[i]["screen"][1].get<double>(), before[i]["screen"][1].get<double>(), 1.0);
    }
    // The worker in area 2 came into view; it did not move, the camera did.
    const double seen = after[2]["screen"][0].get<double>();
    EXPECT_GT(seen, 0.0);
    EXPECT_LT(seen, 540.0);
    EXPECT_GT(before[2]["screen"][0].get<double>(), 1000.0);

    // Where the player is goes unsaved: the next start is in area 1, the workers as they were.
    Played again = Play(flown.record.dump(), "", 40);
    EXPECT_NE(Named(again.start, "RightAreaButton"), nullptr);
    EXPECT_EQ(Named(again.start, "LeftAreaButton"), nullptr);
    EXPECT_EQ(again.record["existCharacterInfos"], record["existCharacterInfos"]);
}

} // namespace
