// Pictures of the shipped level drawn by the game itself (SDL's offscreen driver): at the start,
// in the middle of a game restored from a saved record, and while a finished building is
// celebrated. Each looks for what must be on the picture where --dump-ui says it is.
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Shirt hues of the worker levels 0..7 in degrees (orange, blue, purple, red, teal, pink,
// green, gold): each level is told apart at a glance by its colour.
constexpr float kShirtHue[] = {33, 214, 275, 0, 175, 326, 128, 45};

struct Hsv {
    float h = 0, s = 0, v = 0;
};

Hsv ToHsv(glm::vec4 c) {
    const float mx = std::max({c.x, c.y, c.z}), mn = std::min({c.x, c.y, c.z}), d = mx - mn;
    Hsv o;
    o.v = mx;
    o.s = mx > 0 ? d / mx : 0;
    if (d <= 0) return o;
    if (mx == c.x)
        o.h = 60 * std::fmod((c.y - c.z) / d + 6, 6.0f);
    else if (mx == c.y)
        o.h = 60 * ((c.z - c.x) / d + 2);
    else
        o.h = 60 * ((c.x - c.y) / d + 4);
    return o;
}

bool HueNear(glm::vec4 c, float hue, float tolerance = 12) {
    const Hsv p = ToHsv(c);
    const float d = std::fabs(std::fmod(p.h - hue + 540.0f, 360.0f) - 180.0f);
    return p.s > 0.4f && p.v > 0.25f && d <= tolerance;
}

// Pixels of the hue in the square of half-size r around (x, y) (pixels, origin bottom left).
int CountHue(const platform::Texture2D& image, float x, float y, int r, float hue, float tolerance = 12) {
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy;
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
            if (HueNear(image.GetPixel(px, py), hue, tolerance)) ++n;
        }
    return n;
}

bool Near(glm::vec4 c, int r, int g, int b, int tolerance = 16) {
    return std::abs(c.x * 255 - r) <= tolerance && std::abs(c.y * 255 - g) <= tolerance &&
           std::abs(c.z * 255 - b) <= tolerance;
}

class LevelScreenshot : public ::testing::Test {
protected:
    support::TempFolder dir{"levelshot"};
    platform::Texture2D image;
    std::vector<Json> exitLines; // the --dump-ui lines at exit

    // Runs the shipped game headless through the offscreen driver, from `record` (none: a
    // first start), and loads its last frame.
    void Shoot(int frames, const Json& record = nullptr) {
        const fs::path data = dir / "data";
        fs::create_directories(data);
        if (!record.is_null()) std::ofstream(data / "GameSave") << record.dump();
        const fs::path png = dir / "shot.png";
#if defined(__SANITIZE_ADDRESS__)
        const std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0 ";
#else
        const std::string sanitizer;
#endif
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " + sanitizer +
                                MERGEWOOD_BINARY + " --frames " + std::to_string(frames) +
                                " --fixed-dt 0.0166667 --seed 3 --dump-ui --screenshot " + png.string() +
                                " --data-dir " + data.string() + " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ASSERT_EQ(pclose(p), 0) << out;
        std::ifstream in(png, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_TRUE(platform::ImageConversion::LoadImage(image, bytes)) << out;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("{\"at\":\"exit\"")) exitLines.push_back(Json::parse(line));
        ASSERT_EQ(image.width, 540);
        ASSERT_EQ(image.height, 960);
    }

    Json Named(const std::string& name) const {
        for (const Json& j : exitLines)
            if (j.value("name", "") == name) return j;
        return nullptr;
    }
    Json Spot(int id) const {
        for (const Json& j : exitLines)
            if (j.value("entity", "") == "WorkSpot" && j["ID"] == id) return j;
        return nullptr;
    }

    // The money panel at the top and the three upgrade buttons in their colours, inside the screen.
    void ExpectTheInterface() {
        const Json money = Named("MoneyText"), perSec = Named("MoneyPerSecText");
        ASSERT_FALSE(money.is_null());
        ASSERT_FALSE(perSec.is_null());
        EXPECT_GT(money["rect"][1].get<double>(), 800); // at the top
        EXPECT_NE(perSec["text"].get<std::string>().find(" / s"), std::string::npos);
        const struct {
            const char* name;
            int r, g, b;
        } buttons[] = {{"AddWorkerButton", 51, 158, 242}, {"IncomeButton", 242, 153, 51}};
        for (const auto& b : buttons) {
            const Json j = Named(b.name);
            ASSERT_FALSE(j.is_null()) << b.name;
            const auto& r = j["rect"];
            EXPECT_GE(r[0].get<double>(), 0);
            EXPECT_LE(r[0].get<double>() + r[2].get<double>(), 540);
            const glm::vec4 c = image.GetPixel(int(r[0].get<double>()) + 12, int(r[1].get<double>()) + 30);
            EXPECT_TRUE(Near(c, b.r, b.g, b.b))
                << b.name << " " << c.x * 255 << "," << c.y * 255 << "," << c.z * 255;
        }
        EXPECT_FALSE(Named("MergeButton").is_null());
    }

    // Every worker the game lists is drawn in its level's shirt colour where it stands.
    void ExpectTheWorkers(size_t count) {
        size_t seen = 0;
        for (const Json& j : exitLines) {
            if (j.value("entity", "") != "Character") continue;
            ++seen;
            const int level = j["level"];
            ASSERT_LT(level, 8);
            EXPECT_GT(CountHue(image, j["screen"][0], j["screen"][1], 10, kShirtHue[level]), 3)
                << "level " << level << " at " << j["screen"];
        }
        EXPECT_EQ(seen, count);
    }
};

Json Conditions(int wood, int woodDone, int rock = 0, int rockDone = 0) {
    auto list = [](int n, int done) {
        Json l = Json::array();
        for (int i = 0; i < n; ++i)
            l.push_back(i < done);
        return l;
    };
    Json c = Json::array({{{"materialType", 0}, {"materialConditions", list(wood, woodDone)}}});
    if (rock) c.push_back({{"materialType", 1}, {"materialConditions", list(rock, rockDone)}});
    return c;
}

TEST_F(LevelScreenshot, AtTheStart) {
    Shoot(60);
    ExpectTheInterface();
    EXPECT_EQ(Named("MoneyText")["text"], "250");
    EXPECT_EQ(Named("TreeLockPrice")["text"], "$ 300");
    EXPECT_EQ(Named("RockLockPrice")["text"], "$ 600");
    ExpectTheWorkers(0); // workers come from the add-worker button
    // The trees of the wood spot stand in green around its middle.
    const Json wood = Spot(1);
    ASSERT_FALSE(wood.is_null());
    EXPECT_GT(CountHue(image, wood["screen"][0], wood["screen"][1].get<double>() + 30, 40, 130, 30), 200);
    EXPECT_EQ(wood["lockedSlots"], 1);
    EXPECT_EQ(Spot(3)["locked"], true);
    EXPECT_EQ(Spot(6)["locked"], true);
}

// A game well under way: unlocked wood and rock spots, workers of every level at work and on the
// merge area, the second building half built.
TEST_F(LevelScreenshot, MidGame) {
    Json workers = Json::array();
    const int placed[][2] = {{0, 1}, {2, 1}, {4, 1},  {1, 3},  {3, 3}, {1, 2},
                             {2, 4}, {5, 5}, {6, -1}, {7, -1}, {0, -1}};
    for (const auto& w : placed)
        workers.push_back({{"level", w[0]}, {"targetSpotID", w[1]}});
    Shoot(120, {{"initialized", true},
                {"money", 2400},
                {"existCharacterInfos", workers},
                {"workingSpotLockData",
                 {{"elements", {{{"key", 1}, {"value", false}}, {{"key", 3}, {"value", false}}}}}},
                {"buildingLevel", {{"elements", {{{"key", 5}, {"value", 1}}}}}},
                {"buildingConditions", {{"elements", {{{"key", 5}, {"value", Conditions(6, 4, 6, 5)}}}}}}});
    ExpectTheInterface();
    ExpectTheWorkers(std::size(placed));
    EXPECT_EQ(Spot(1)["lockedSlots"], 0);
    EXPECT_EQ(Spot(3)["locked"], false);
    // The house's wooden walls stand above the building site.
    const Json site = Spot(5);
    ASSERT_FALSE(site.is_null());
    EXPECT_GT(CountHue(image, site["screen"][0], site["screen"][1].get<double>() + 40, 45, 28), 150);
}

// A builder finishes a hut whose parts all stand: the celebration shows the confetti, the
// "Finished!" label and the counting bonus.
TEST_F(LevelScreenshot, DuringACelebration) {
    Shoot(300, {{"initialized", true},
                {"existCharacterInfos", {{{"level", 7}, {"targetSpotID", 5}}}},
                {"buildingLevel", {{"elements", {{{"key", 5}, {"value", 0}}}}}},
                {"buildingConditions", {{"elements", {{{"key", 5}, {"value", Conditions(12, 12)}}}}}}});
    ExpectTheInterface();
    ExpectTheWorkers(1);
    EXPECT_EQ(Named("PartyText")["text"], "Finished!");
    const Json bonus = Named("BonusText");
    ASSERT_FALSE(bonus.is_null());
    EXPECT_TRUE(bonus["text"].get<std::string>().starts_with("+ $")) << bonus;
    // The bonus in green across the upper half, the celebration's gold ring at the site.
    EXPECT_GT(CountHue(image, 270, 700, 200, 110, 20), 500);
    const Json site = Spot(5);
    EXPECT_GT(CountHue(image, site["screen"][0], site["screen"][1], 40, 52, 20), 300);
}

} // namespace
