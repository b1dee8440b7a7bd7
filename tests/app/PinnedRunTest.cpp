// The game's course, pinned: a fixed five-minute replay of the shipped level (recorded from the
// automatic player, seed 1) must end in one known record. Any change to what the game does with
// the same touches (a price, a timing, a float evaluated in another order) moves the hash, and the
// change then says so in its diff: update the figures below with the new ones the failure prints.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: small and the same on every platform.
std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

constexpr std::uint64_t pinnedHash = 0xfbbf133cfb9c747dull;

TEST(PinnedRun, AFixedReplayOfTheShippedLevelEndsInTheKnownRecord) {
    support::TempFolder dir{"pinned"};
    const fs::path replay = fs::path(MERGEWOOD_FIXTURES) / "replays" / "greedy-5min.replay";
    support::ProgramRun run = support::RunProgram("--headless --frames 18000 --seed 1 --replay " +
                                                  replay.string() + " --data-dir " + (dir / "data").string());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string record = support::ReadWholeFile(dir / "data" / "GameSave");
    ASSERT_FALSE(record.empty());
    // The figures a reader checks first, so a moved hash says at once what moved.
    const nlohmann::json j = nlohmann::json::parse(record);
    EXPECT_EQ(j["money"], 778);
    EXPECT_EQ(j["humanLevel"], 58);
    EXPECT_EQ(j["existCharacterInfos"].size(), 15u);
    EXPECT_EQ(j["buildingLevel"]["elements"][0]["value"], 2);
    EXPECT_EQ(Fnv1a(record), pinnedHash)
        << "the record is now: " << record << "\nits hash: 0x" << std::hex << Fnv1a(record);
}

} // namespace
