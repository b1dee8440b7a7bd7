#include "core/SlabPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

using namespace Tamsel;

namespace {

struct Place {
    unsigned char* at;
    std::size_t size;
    unsigned char mark;
};

bool Intact(const Place& p) {
    return std::all_of(p.at, p.at + p.size, [&](unsigned char b) { return b == p.mark; });
}

} // namespace

// Many slabs' worth of mixed sizes, freed in random order and made again: every place is aligned,
// none overlaps another (each keeps its own bytes), and freed slabs are handed out anew.
TEST(SlabPoolTest, PlacesOfMixedSizesNeverOverlapThroughChurn) {
    std::mt19937 rng(7);
    const std::size_t sizes[] = {1, 16, 24, 32, 40, 176, 512, 513};
    std::vector<Place> live;
    auto make = [&](std::size_t size) {
        auto* at = static_cast<unsigned char*>(SlabPool::Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % 16, 0u) << size;
        auto mark = static_cast<unsigned char>(rng());
        std::memset(at, mark, size);
        live.push_back({at, size, mark});
    };
    auto freeSome = [&](std::size_t keep) {
        std::shuffle(live.begin(), live.end(), rng);
        while (live.size() > keep) {
            ASSERT_TRUE(Intact(live.back())) << live.back().size;
            SlabPool::Free(live.back().at, live.back().size);
            live.pop_back();
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; ++i)
            make(sizes[static_cast<std::size_t>(i) % std::size(sizes)]);
        freeSome(round == 2 ? 0 : 5000);
    }
    SlabPool::Free(nullptr, 32); // like delete of null
}

// What keeps a chunk's walk over contiguous data: objects of one size made in a row lie side by
// side, in order.
TEST(SlabPoolTest, ObjectsOfOneSizeMadeInARowLieSideBySide) {
    if (!SlabPool::pooling) GTEST_SKIP() << "the address sanitiser takes every request to the heap";
    std::vector<void*> made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(SlabPool::Allocate(48));
    int adjacent = 0;
    for (std::size_t i = 1; i < made.size(); ++i)
        adjacent += static_cast<char*>(made[i]) - static_cast<char*>(made[i - 1]) == 48;
    EXPECT_GE(adjacent, 990); // a new slab may start between two
    std::set<void*> distinct(made.begin(), made.end());
    EXPECT_EQ(distinct.size(), made.size());
    for (void* p : made)
        SlabPool::Free(p, 48);
}
