#include "platform/sdl/ShadowBlobMerger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

using platform::sdl::ShadowBlob;
using platform::sdl::ShadowBlobMerger;

namespace {

// Every kept blob tried in turn, by the merger's own rule: the result the grid must give.
std::vector<ShadowBlob> ByEveryPair(std::vector<ShadowBlob> blobs) {
    std::stable_sort(blobs.begin(), blobs.end(), [](const ShadowBlob& a, const ShadowBlob& b) {
        return ShadowBlobMerger::Outer(a) > ShadowBlobMerger::Outer(b);
    });
    std::vector<ShadowBlob> kept;
    for (const ShadowBlob& blob : blobs) {
        auto container = std::find_if(kept.begin(), kept.end(), [&](const ShadowBlob& k) {
            return ShadowBlobMerger::Contains(k, blob);
        });
        if (container == kept.end())
            kept.push_back(blob);
        else
            container->alpha = 1.0f - (1.0f - container->alpha) * (1.0f - blob.alpha);
    }
    return kept;
}

void ExpectSame(const std::vector<ShadowBlob>& got, const std::vector<ShadowBlob>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].at, want[i].at) << what << ", blob " << i;
        EXPECT_EQ(got[i].reach, want[i].reach) << what << ", blob " << i;
        EXPECT_FLOAT_EQ(got[i].alpha, want[i].alpha) << what << ", blob " << i;
    }
}

} // namespace

TEST(ShadowBlobMerger, APartInsideABodyJoinsItAndOneStickingOutStays) {
    ShadowBlobMerger merger;
    std::vector<ShadowBlob> blobs = {
        {{0.1f, 0, 0}, {0.3f, 0.3f}, 0.5f}, // the head, over the body
        {{0, 0, 0}, {1.0f, 0.8f}, 0.5f},    // the body
        {{1.1f, 0, 0}, {0.3f, 0.3f}, 0.5f}, // an arm out to the side
    };
    merger.Merge(blobs);
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].reach, glm::vec2(1.0f, 0.8f)) << "the largest first";
    EXPECT_FLOAT_EQ(blobs[0].alpha, 0.75f) << "as the two layers blend";
    EXPECT_EQ(blobs[1].at, glm::vec3(1.1f, 0, 0));
}

// Crowds of bodies and piles, a few wide blobs over many of them (a building), blobs on one spot, and
// the same merger used again for a smaller frame: the grid finds what trying every pair finds.
TEST(ShadowBlobMerger, FindsWhatTryingEveryPairFinds) {
    ShadowBlobMerger merger;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-30.0f, 30.0f), size(0.05f, 1.2f), alpha(0.1f, 0.5f);
    for (int count : {1500, 300, 2}) {
        std::vector<ShadowBlob> blobs;
        for (int i = 0; i < count; ++i) {
            const glm::vec3 body(place(rng), 0.01f, place(rng));
            blobs.push_back({body, {size(rng), size(rng)}, alpha(rng)});
            // parts round it, some inside, some not
            for (int p = 0; p < 3 && static_cast<int>(blobs.size()) < count; ++p)
                blobs.push_back({body + glm::vec3(size(rng) - 0.6f, 0, size(rng) - 0.6f),
                                 {size(rng) * 0.4f, size(rng) * 0.4f},
                                 alpha(rng)});
        }
        for (int i = 0; i < count / 100; ++i)
            blobs.push_back({{place(rng), 0.01f, place(rng)}, {8.0f, 5.0f}, alpha(rng)});
        blobs.push_back(blobs.front()); // a second on the very spot of another
        const std::vector<ShadowBlob> want = ByEveryPair(blobs);
        merger.Merge(blobs);
        ExpectSame(blobs, want, count == 2 ? "few" : "crowd");
    }
}

// A caster whose place is not a number (a broken transform) must not take the merge down.
TEST(ShadowBlobMerger, APlaceThatIsNotANumberIsNoFault) {
    ShadowBlobMerger merger;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const glm::vec3 odd : {glm::vec3(nan, 0, 0), glm::vec3(inf, 0, -inf)}) {
        std::vector<ShadowBlob> blobs = {{{0, 0, 0}, {1, 1}, 0.5f},
                                         {odd, {0.5f, 0.5f}, 0.5f},
                                         {{3, 0, 3}, {1, 1}, 0.5f},
                                         {{0, 0, 0}, {inf, 1}, 0.5f}};
        merger.Merge(blobs);
        EXPECT_GE(blobs.size(), 1u);
        EXPECT_LE(blobs.size(), 4u);
    }
}
