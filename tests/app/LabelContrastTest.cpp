// Texts read at a glance: on the game's own picture (SDL's offscreen driver), each label the
// --dump-ui lists stands out from what lies right around its letters by a WCAG contrast of at
// least 4.5:1, and is drawn big enough for a 360 pixels wide phone.
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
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

// WCAG 2 relative luminance of an sRGB colour.
float Luminance(glm::vec4 c) {
    const auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.x) + 0.7152f * lin(c.y) + 0.0722f * lin(c.z);
}

float Contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

struct Measure {
    int letters = 0;    // pixels of the text's own colour
    float contrast = 0; // against the median of the pixels right around them
    int inkHeight = 0;  // rows the letters span
};

// In the box around (cx, cy), the pixels near `fill` are the letters; the ring one to two pixels
// out from them, not letters themselves, is what they are read against.
Measure MeasureLabel(const platform::Texture2D& image, float cx, float cy, int halfWidth, int halfHeight,
                     glm::vec3 fill) {
    const int x0 = std::max(0, int(cx) - halfWidth), x1 = std::min(image.width - 1, int(cx) + halfWidth);
    const int y0 = std::max(0, int(cy) - halfHeight), y1 = std::min(image.height - 1, int(cy) + halfHeight);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<char> letter(size_t(w * h), 0);
    Measure m;
    int top = -1, bottom = -1;
    float textLuminance = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const glm::vec4 c = image.GetPixel(x, y);
            if (glm::length(glm::vec3(c) - fill) > 0.12f) continue;
            letter[size_t((y - y0) * w + (x - x0))] = 1;
            ++m.letters;
            textLuminance += Luminance(c);
            top = top < 0 ? y : std::max(top, y);
            bottom = bottom < 0 ? y : std::min(bottom, y);
        }
    if (m.letters == 0) return m;
    textLuminance /= float(m.letters);
    m.inkHeight = top - bottom + 1;
    std::vector<float> ring;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (letter[size_t(y * w + x)]) continue;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h && letter[size_t(ny * w + nx)];
                }
            if (near) ring.push_back(Luminance(image.GetPixel(x0 + x, y0 + y)));
        }
    std::nth_element(ring.begin(), ring.begin() + long(ring.size() / 2), ring.end());
    m.contrast = Contrast(textLuminance, ring[ring.size() / 2]);
    return m;
}

TEST(LabelContrast, HudAndWorldLabelsStandOutFromWhatIsBehindThem) {
    support::TempFolder dir{"contrast"};
    const fs::path png = dir / "shot.png";
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's driver leaves leak reports at exit that name no module to suppress by.
    const std::string environment = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";
#else
    const std::string environment = "SDL_VIDEODRIVER=offscreen";
#endif
    // The first start: the world labels stand on grass, dirt and the lock boxes, with no
    // material piles about that share their colours.
    const support::ProgramRun run =
        support::RunProgram("--frames 60 --fixed-dt 0.0166667 --seed 3 --dump-ui --screenshot " +
                                png.string() + " --data-dir " + (dir / "data").string(),
                            environment);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::ifstream in(png, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    platform::Texture2D image;
    ASSERT_TRUE(platform::ImageConversion::LoadImage(image, bytes)) << run.out;
    ASSERT_EQ(image.width, 540);
    std::vector<Json> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);)
        if (line.starts_with("{\"at\":\"exit\"")) lines.push_back(Json::parse(line));

    const glm::vec3 white(1.0f), gold(1.0f, 0.92f, 0.35f), lockGold(1.0f, 0.95f, 0.4f);
    const struct {
        const char* name;
        glm::vec3 fill;
    } labels[] = {
        {"MoneyPerSecText", white},  {"AddWorkerPriceText", gold}, {"IncomePriceText", gold},
        {"MergeText", white},        {"WoodLabel", white},         {"TreeLockPrice", lockGold},
        {"RockLockPrice", lockGold}, {"BuildLabel", white},        {"WoodCarryLabel", white},
    };
    // A 12 pixel font on a 360 wide screen is 18 on this 540 wide one; its digits and capitals
    // stand about 0.7 of that.
    const int minInkHeight = int(0.7f * 12.0f * 540.0f / 360.0f);
    for (const auto& label : labels) {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const Json& j) { return j.value("name", "") == label.name; });
        ASSERT_NE(it, lines.end()) << label.name;
        const auto& r = (*it)["rect"];
        const std::string text = (*it)["text"];
        // A world label's rect is the point it is drawn about.
        const float cx = r[0].get<float>() + r[2].get<float>() * 0.5f;
        const float cy = r[1].get<float>() + r[3].get<float>() * 0.5f;
        const int halfWidth = 8 + int(text.size()) * 9, halfHeight = 20;
        const Measure m = MeasureLabel(image, cx, cy, halfWidth, halfHeight, label.fill);
        EXPECT_GT(m.letters, 20) << label.name << " is not drawn where the dump puts it";
        EXPECT_GE(m.contrast, 4.5f) << label.name << " \"" << text << "\"";
        EXPECT_GE(m.inkHeight, minInkHeight) << label.name << " \"" << text << "\"";
    }
}

} // namespace
