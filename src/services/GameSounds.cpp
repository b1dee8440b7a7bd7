/*
 * Computes the game's short sound effects from sines and noise instead of loading them. Each clip
 * is described by a list of tones and an optional list of noise bursts; the Add functions mix
 * these into one growing buffer, shaped by Envelope, and Clip hands the finished samples to the
 * platform. Synthesised keeps one shared set, from which Stroke picks the sound for a material.
 */
#include "services/GameSounds.h"

#include "production/MaterialType.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float rate = static_cast<float>(GameSounds::frequency);
// Every clip fades in and out over this long, so none starts or stops with a click.
constexpr float edge = 0.004f;

// A sine gliding from one pitch to another, struck and then dying away.
struct Tone {
    float at = 0.0f, length = 0.1f; // seconds into the clip
    // Keep both above zero: the glide divides by fromHz and raises the ratio of the two to a
    // power.
    float fromHz = 440.0f, toHz = 440.0f;
    float gain = 0.2f;
    float decay = 0.05f;   // seconds for the level to fall to a third
    float overtone = 0.0f; // level of the octave above, for a brighter note
};

// White noise through a one-pole low-pass, struck and dying away.
struct Noise {
    float at = 0.0f, length = 0.05f;
    float gain = 0.2f;
    float decay = 0.02f;
    float smoothing = 0.5f; // 0: unfiltered, towards 1: duller
};

// A generator of its own: the clips never touch the game's seeded random numbers.
struct NoiseSource {
    // Must not start at zero, since the shifts and xors below would then give zero for ever.
    std::uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1 to 1: a state of 2147483648 gives 0, and the largest state
        // rounds to 1.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

float Envelope(float t, float length, float decay) {
    const float fade = std::min({1.0f, t / edge, (length - t) / edge});
    return std::max(fade, 0.0f) * std::exp(-t / decay);
}

// Rounds up, so a started frame counts as a whole one. Seconds must not be negative, as the result
// is unsigned.
size_t Frames(float seconds) {
    return static_cast<size_t>(std::ceil(seconds * rate));
}

void Add(std::vector<float>& out, const Tone& tone) {
    const size_t first = Frames(tone.at), count = Frames(tone.length);
    // Only ever grows the buffer, filling with silence, so layers may overlap, leave gaps or come
    // in any order without cutting each other off.
    out.resize(std::max(out.size(), first + count), 0.0f);
    float phase = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        // An even glide to the ear: the pitch moves by a constant ratio per second.
        const float hz = tone.fromHz * std::pow(tone.toHz / tone.fromHz, t / tone.length);
        // The phase is summed frame by frame because the pitch changes on the way. Multiplying the
        // current pitch by the time would bend the glide to wrong frequencies. Halfway through a
        // glide from 140 to 70 Hz, hz is about 99, not 105.
        phase += 2.0f * pi * hz / rate;
        const float wave = std::sin(phase) + tone.overtone * std::sin(2.0f * phase);
        // Dividing by 1 + overtone keeps the layer within its gain: with an overtone of 0.3 the
        // wave stays within 1.3, and 1.3 / 1.3 = 1. The sum of overlapping layers is not limited
        // here, so their gains add up.
        out[first + i] += tone.gain * Envelope(t, tone.length, tone.decay) * wave / (1.0f + tone.overtone);
    }
}

void Add(std::vector<float>& out, const Noise& noise, NoiseSource& source) {
    const size_t first = Frames(noise.at), count = Frames(noise.length);
    out.resize(std::max(out.size(), first + count), 0.0f);
    float low = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Moves part of the way to each new noise value: all of it at a smoothing of 0, 15% at
        // 0.85. At 1 it would never leave zero and the burst would be silent.
        low += (1.0f - noise.smoothing) * (source.Next() - low);
        out[first + i] += noise.gain * Envelope(t, noise.length, noise.decay) * low;
    }
}

platform::AudioClip Clip(const char* name, std::initializer_list<Tone> tones,
                         std::initializer_list<Noise> noises = {}) {
    std::vector<float> samples;
    // One source serves all bursts of a clip, so they continue one sequence. It starts from the
    // same state for each clip, which makes the samples repeatable.
    NoiseSource source;
    for (const Tone& tone : tones)
        Add(samples, tone);
    for (const Noise& noise : noises)
        Add(samples, noise, source);
    return platform::AudioClip::Create(name, 1, GameSounds::frequency, std::move(samples));
}

} // namespace

// Fields left out keep their defaults, so a layer without .at starts with the clip. Designators
// must follow the order of the struct's fields. In merge, the second note starts at 0.1 s while
// the first lasts until 0.14 s, so they overlap for 0.04 s and the clip runs 0.35 s.
GameSounds::GameSounds()
    : landing(Clip("landing", {{.length = 0.14f, .fromHz = 140, .toHz = 70, .gain = 0.3f, .decay = 0.05f}},
                   {{.length = 0.05f, .gain = 0.08f, .decay = 0.015f, .smoothing = 0.85f}})),
      pickUp(Clip("pick-up", {{.length = 0.07f, .fromHz = 520, .toHz = 880, .gain = 0.16f, .decay = 0.05f}})),
      drop(Clip("drop", {{.length = 0.09f, .fromHz = 660, .toHz = 400, .gain = 0.16f, .decay = 0.05f}})),
      merge(Clip(
          "merge",
          {{.length = 0.14f, .fromHz = 1047, .toHz = 1047, .gain = 0.16f, .decay = 0.08f, .overtone = 0.3f},
           {.at = 0.1f,
            .length = 0.25f,
            .fromHz = 1568,
            .toHz = 1568,
            .gain = 0.16f,
            .decay = 0.12f,
            .overtone = 0.3f}})),
      strokeWood(Clip("stroke wood",
                      {{.length = 0.08f, .fromHz = 220, .toHz = 150, .gain = 0.18f, .decay = 0.02f}},
                      {{.length = 0.06f, .gain = 0.14f, .decay = 0.015f, .smoothing = 0.6f}})),
      strokeRock(Clip("stroke rock",
                      {{.length = 0.06f, .fromHz = 420, .toHz = 300, .gain = 0.14f, .decay = 0.015f}},
                      {{.length = 0.05f, .gain = 0.16f, .decay = 0.01f, .smoothing = 0.2f}})),
      strokeMining(Clip("stroke mining",
                        {{.length = 0.18f, .fromHz = 1800, .toHz = 1780, .gain = 0.1f, .decay = 0.05f},
                         {.length = 0.15f, .fromHz = 2710, .toHz = 2700, .gain = 0.06f, .decay = 0.035f}},
                        {{.length = 0.02f, .gain = 0.1f, .decay = 0.006f, .smoothing = 0.1f}})),
      money(
          Clip("money",
               {{.length = 0.06f, .fromHz = 1319, .toHz = 1319, .gain = 0.12f, .decay = 0.1f},
                {.at = 0.05f, .length = 0.2f, .fromHz = 1760, .toHz = 1760, .gain = 0.12f, .decay = 0.08f}})),
      purchase(Clip(
          "purchase",
          {{.length = 0.07f, .fromHz = 880, .toHz = 880, .gain = 0.14f, .decay = 0.08f},
           {.at = 0.06f, .length = 0.07f, .fromHz = 1109, .toHz = 1109, .gain = 0.14f, .decay = 0.08f},
           {.at = 0.12f, .length = 0.16f, .fromHz = 1319, .toHz = 1319, .gain = 0.14f, .decay = 0.08f}})),
      unlock(Clip(
          "unlock",
          {{.length = 0.3f, .fromHz = 400, .toHz = 1200, .gain = 0.14f, .decay = 0.3f, .overtone = 0.2f}},
          {{.at = 0.22f, .length = 0.12f, .gain = 0.05f, .decay = 0.04f, .smoothing = 0.0f}})),
      buildingFinished(Clip(
          "building finished",
          {{.length = 0.12f, .fromHz = 523, .toHz = 523, .gain = 0.14f, .decay = 0.15f, .overtone = 0.3f},
           {.at = 0.1f,
            .length = 0.12f,
            .fromHz = 659,
            .toHz = 659,
            .gain = 0.14f,
            .decay = 0.15f,
            .overtone = 0.3f},
           {.at = 0.2f,
            .length = 0.12f,
            .fromHz = 784,
            .toHz = 784,
            .gain = 0.14f,
            .decay = 0.15f,
            .overtone = 0.3f},
           {.at = 0.3f,
            .length = 0.4f,
            .fromHz = 1047,
            .toHz = 1047,
            .gain = 0.16f,
            .decay = 0.2f,
            .overtone = 0.3f}})),
      // Two low, falling notes: a soft "no" that does not sound like a purchase.
      refused(Clip(
          "refused",
          {{.length = 0.09f, .fromHz = 330, .toHz = 300, .gain = 0.14f, .decay = 0.06f, .overtone = 0.4f},
           {.at = 0.1f,
            .length = 0.14f,
            .fromHz = 247,
            .toHz = 220,
            .gain = 0.14f,
            .decay = 0.08f,
            .overtone = 0.4f}})) {}

// The pointer refers to a clip inside this object and must not outlive it. Materials without a
// case give null, which the caller has to expect.
const platform::AudioClip* GameSounds::Stroke(MaterialType type) const {
    switch (type) {
    case MaterialType::wood:
    case MaterialType::clay: // a dull thud, as wood
        return &strokeWood;
    case MaterialType::rock:
        return &strokeRock;
    case MaterialType::mining:
    case MaterialType::crystal: // a ringing tap, as ore
        return &strokeMining;
    default:
        return nullptr;
    }
}

// The set is built on the first call, which bears the whole cost of the synthesis; later calls
// return the same object.
const GameSounds& GameSounds::Synthesised() {
    static const GameSounds sounds;
    return sounds;
}
