// GameStat's money text with unit suffixes.
#include "runtime/GameStat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// One decimal digit, halves rounded away from zero (1250 reads 1.3 K, as people round). A float
// times ten is exact in a double, so the tie test sees the float's true value.
void AppendOneDecimal(std::string& out, float value) {
    const double tenths = std::round(static_cast<double>(value) * 10.0);
    if (!(std::fabs(tenths) < 9007199254740992.0)) { // beyond 2^53 (or NaN, infinity) a float is whole
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
        out.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
        return;
    }
    const auto t = static_cast<std::int64_t>(tenths);
    if (t < 0) out += '-'; // a value that rounds to zero shows no sign
    const std::uint64_t magnitude = t < 0 ? static_cast<std::uint64_t>(-t) : static_cast<std::uint64_t>(t);
    out += std::to_string(magnitude / 10);
    out += '.';
    out += static_cast<char>('0' + magnitude % 10);
}

// The shortest text that reads back as the same float, always in plain digits: left to itself
// to_chars would write 100000 as "1e+05", and a money text never shows an exponent.
void AppendShortest(std::string& out, float value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, result.ptr);
}

// Returns how many thousands steps were taken; `n` is divided accordingly.
size_t ChooseUnit(float& n, size_t unitCount) {
    size_t k = 0;
    while (k + 1 < unitCount) {
        const float m = n / 1000.0f;
        if (m < 1.0f) break;
        n = m;
        ++k;
    }
    return k;
}

template <class Plain>
std::string ConvertWithUnits(GameStat& stat, float n, Plain plain) {
    stat.sb.clear();
    const size_t k = stat.numberUnits.size() < 2 ? 0 : ChooseUnit(n, stat.numberUnits.size());
    if (k == 0) {
        plain(stat.sb, n);
    } else {
        AppendOneDecimal(stat.sb, n);
        stat.sb += stat.numberUnits[k - 1];
    }
    return stat.sb;
}

} // namespace

std::string GameStat::ConvertNumberTextUnit(int number) {
    return ConvertWithUnits(*this, static_cast<float>(number), AppendShortest);
}

std::string GameStat::ConvertNumberTextUnit(std::int64_t number) {
    return ConvertWithUnits(*this, static_cast<float>(number), AppendOneDecimal);
}

std::string GameStat::ConvertNumberTextUnit(float number) {
    return ConvertWithUnits(*this, number, AppendOneDecimal);
}
