// The production chain in whole runs of the built program: workers placed by a saved record, then
// no input at all, so everything that happens comes from the game's own frame order.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

Json ReadJson(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Json::parse(in);
}

// A saved record that has already been started once, with one level-0 worker on each named work
// spot: the restore seats them through the spots' own start-working path.
void WriteRecord(const fs::path& dataDir, const std::vector<int>& spotIDs, int buildSpotID) {
    Json record = {{"initialized", true},
                   {"existCharacterInfos", Json::array()},
                   {"buildingLevel", {{"elements", {{{"key", buildSpotID}, {"value", 0}}}}}}};
    for (int id : spotIDs)
        record["existCharacterInfos"].push_back({{"level", 0}, {"targetSpotID", id}});
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "GameSave") << record.dump();
}

// The value stored under `key` in one of the record's dictionaries; null when there is none.
Json Entry(const Json& record, const char* dictionary, int key) {
    for (const Json& e : record[dictionary]["elements"])
        if (e["key"] == key) return e["value"];
    return nullptr;
}

// The exit line of the work spot `id` in the --dump-ui output.
Json SpotAtExit(const std::string& out, int id) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("{\"at\":\"exit\",\"entity\":\"WorkSpot\"")) continue;
        Json j = Json::parse(line);
        if (j["ID"] == id) return j;
    }
    return nullptr;
}

class ProductionChainRun : public ::testing::Test {
protected:
    support::TempFolder dir{"chain"};
};

// The fixture's chain: a tree spot (1) fills its pile, the carrying post (2) walks wood to the
// site's pile, the builder at the site (3) turns it into the hut's two parts, then the shed's three.
TEST_F(ProductionChainRun, TreeCarrierAndBuilderRaiseTheBuildingWithoutATouch) {
    const std::string content = (fs::path(MERGEWOOD_FIXTURES) / "chain").string();
    struct Case {
        const char* what;
        std::vector<int> spots;
        int level;         // the site's saved building level after 7 s
        size_t savedParts; // parts in its saved conditions: the hut has 2, the shed 3
    };
    const Case cases[] = {
        {"tree, carrier and builder", {1, 2, 3}, 1, 3},
        // Without a carrier no wood reaches the site: the tree's pile only fills up.
        {"no carrier", {1, 3}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir / c.what;
        WriteRecord(data, c.spots, 3);
        const support::ProgramRun run = support::RunProgram(
            "--headless --frames 420 --seed 7 --assets " + content + " --data-dir \"" + data.string() + "\"");
        ASSERT_EQ(run.exitCode, 0) << run.out;

        const Json record = ReadJson(data / "GameSave");
        EXPECT_EQ(Entry(record, "buildingLevel", 3), c.level) << record.dump();
        const Json conditions = Entry(record, "buildingConditions", 3);
        ASSERT_TRUE(conditions.is_array() && conditions.size() == 1) << record.dump();
        EXPECT_EQ(conditions[0]["materialType"], 0);
        const Json& parts = conditions[0]["materialConditions"];
        EXPECT_EQ(parts.size(), c.savedParts) << record.dump();
        // The finished hut pays its bonus; the money says the building really was finished.
        EXPECT_EQ(record["money"].get<long long>() >= 1000000, c.level > 0) << record.dump();
        // Every worker is still where the record put it.
        EXPECT_EQ(record["existCharacterInfos"].size(), c.spots.size()) << record.dump();
    }
}

// A carrying post always keeps one free slot, and a carrier walks the navigation mesh: one carrier
// leaves the post with two slots, the carrier away from where it was put down.
TEST_F(ProductionChainRun, ACarrierPutOnThePostLeavesAFreeSlotAndWalksAway) {
    const std::string content = (fs::path(MERGEWOOD_FIXTURES) / "chain").string();
    WriteRecord(dir / "d", {2}, 3);
    const support::ProgramRun run = support::RunProgram(
        "--headless --frames 120 --seed 7 --dump-ui --dump-state \"" + (dir / "state.json").string() +
        "\" --assets " + content + " --data-dir \"" + (dir / "d").string() + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const Json post = SpotAtExit(run.out, 2);
    ASSERT_FALSE(post.is_null()) << run.out;
    EXPECT_EQ(post["kind"], "carry");
    EXPECT_EQ(post["freeSlots"], 1);

    // Put down at the post (0, 0, -1), it has walked to the tree's pile at (-3, 0, 1) and stands
    // within arrival distance of it, waiting for wood, its agent on.
    const Json state = ReadJson(dir / "state.json");
    int carriers = 0;
    for (const Json& o : state["objects"]) {
        if (o["name"] != "Worker") continue;
        ++carriers;
        const float x = o["position"][0], z = o["position"][2];
        EXPECT_GT((x - 0.0f) * (x - 0.0f) + (z + 1.0f) * (z + 1.0f), 1.0f) << o.dump();
        EXPECT_LE((x + 3.0f) * (x + 3.0f) + (z - 1.0f) * (z - 1.0f), 4.0f) << o.dump();
        EXPECT_EQ(o["behaviours"][0]["type"], "NavAgent");
        EXPECT_EQ(o["behaviours"][0]["enabled"], true);
    }
    EXPECT_EQ(carriers, 1);
}

} // namespace
