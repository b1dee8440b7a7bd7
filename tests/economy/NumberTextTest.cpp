#include "game/GameStat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

using Number = std::variant<int, std::int64_t, float>;

struct Row {
    std::vector<std::string> units;
    Number number;
    const char* text;
};

const std::vector<std::string> four{"K", "M", "B", "T"};

std::string Convert(GameStat& stat, const Number& number) {
    return std::visit([&](auto n) { return stat.ConvertNumberTextUnit(n); }, number);
}

TEST(NumberText, Table) {
    const Row rows[] = {
        // The examples, with four suffixes.
        {four, std::int64_t{0}, "0.0"},
        {four, std::int64_t{999}, "999.0"},
        {four, std::int64_t{1000}, "1.0K"},
        {four, std::int64_t{1234}, "1.2K"},
        {four, std::int64_t{999999}, "1000.0K"}, // rounded after the unit is chosen
        {four, std::int64_t{1500000}, "1.5M"},
        {four, std::int64_t{2000000000000}, "2000.0B"}, // the last suffix is never shown
        {four, 100, "100"},
        {four, 2500, "2.5K"},
        {four, 12.34f, "12.3"},
        // The int form's plain text is the float's shortest text.
        {four, 0, "0"},
        {four, 999, "999"},
        {four, 1000, "1.0K"},
        // Halves round away from zero.
        {four, 1250, "1.3K"},
        {four, 0.25f, "0.3"},
        // Negative numbers get no suffix, and plain digits never turn into an exponent.
        {four, -5000, "-5000"},
        {four, -100000, "-100000"},
        {four, std::int64_t{-5000}, "-5000.0"},
        {four, -0.04f, "0.0"},
        // Too few suffixes to divide by.
        {{}, std::int64_t{1500000}, "1500000.0"},
        {{}, 2500, "2500"},
        {{"K"}, std::int64_t{1500000}, "1500000.0"},
        {{"K"}, 2500, "2500"},
        {{}, 100000, "100000"},
        {{"K"}, 1000000, "1000000"},
        {{"K", "M"}, std::int64_t{1500000}, "1500.0K"},
        // Past 2^24 the float form shows.
        {{}, 16777217, "16777216"},
    };
    for (const Row& row : rows) {
        GameStat stat;
        stat.numberUnits = row.units;
        EXPECT_EQ(Convert(stat, row.number), row.text)
            << "index " << row.number.index() << ", units " << row.units.size();
    }
}

} // namespace
