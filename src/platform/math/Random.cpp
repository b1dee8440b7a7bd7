#include "platform/math/Random.h"

namespace platform {

namespace {

Random::State FromSeed(std::uint32_t seed) {
    // splitmix64 spreads the seed over the 128 bits, as the xoshiro authors recommend.
    std::uint64_t x = seed;
    auto next = [&x] {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    std::uint64_t a = next(), b = next();
    return {{std::uint32_t(a), std::uint32_t(a >> 32), std::uint32_t(b), std::uint32_t(b >> 32)}};
}

Random::State state = FromSeed(0);

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

} // namespace

void Random::InitState(std::uint32_t seed) {
    state = FromSeed(seed);
}

Random::State Random::GetState() {
    return state;
}

void Random::SetState(const State& s) {
    state = (s.s[0] | s.s[1] | s.s[2] | s.s[3]) ? s : FromSeed(0); // xoshiro is stuck at all zeros
}

std::uint32_t Random::NextUInt() {
    std::uint32_t* s = state.s;
    std::uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
    std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    std::uint32_t span = std::uint32_t(std::int64_t(b) - std::int64_t(a)); // 1 .. 2^32 - 1
    // Lemire's multiply-and-reject: unbiased, and one multiplication in the common case.
    std::uint64_t m = std::uint64_t(NextUInt()) * span;
    std::uint32_t low = std::uint32_t(m);
    if (low < span) {
        std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = std::uint64_t(NextUInt()) * span;
            low = std::uint32_t(m);
        }
    }
    return int(std::int64_t(a) + std::int64_t(m >> 32));
}

float Random::value() {
    // 24 random bits, the float mantissa, over 2^24 - 1 so both 0 and 1 come out.
    return float(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) {
    // In double: b - a overflows float for ends far apart (-max to max), giving inf or NaN.
    const float r = float(double(a) + (double(b) - double(a)) * double(value()));
    // Rounding may step just past an end; keep the promise of [a, b].
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return r < lo ? lo : (r > hi ? hi : r);
}

} // namespace platform
