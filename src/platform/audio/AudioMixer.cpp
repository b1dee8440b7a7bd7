/*
 * Mixes sounds by summing voices. Play turns a clip into a voice with its own read position, and
 * Mix adds each voice to the buffer, advances it and drops it once it runs out. A mutex guards the
 * voice list, which both threads change. Open has to come before Play, because the output rate
 * decides how fast a voice moves through its clip.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

AudioMixer& AudioMixer::Main() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::Open(int outputFrequency, int outputChannels) {
    std::lock_guard lock(mutex);
    frequency = outputFrequency;
    channels = std::clamp(outputChannels, 1, 2);
    // Play never holds more than maxVoices, so its push_back need not reallocate.
    voices.reserve(maxVoices);
}

void AudioMixer::Close() {
    std::lock_guard lock(mutex);
    frequency = channels = 0;
    voices.clear();
}

bool AudioMixer::IsOpen() const {
    std::lock_guard lock(mutex);
    return frequency > 0;
}

void AudioMixer::Play(const AudioClip& clip, float volume) {
    // Written as a negated comparison so that a NaN volume is refused too.
    if (!clip.samples || clip.Frames() == 0 || !(volume > 0.0f)) return;
    std::lock_guard lock(mutex);
    if (frequency <= 0) return;
    // New voices go to the back, so the front one is the oldest.
    if (voices.size() >= static_cast<size_t>(maxVoices)) voices.erase(voices.begin());
    Voice v;
    v.samples = clip.samples;
    v.channels = clip.channels;
    // A 22050 Hz clip on a 44100 Hz output moves 0.5 clip frames per output frame.
    v.step = static_cast<double>(clip.frequency) / frequency;
    v.volume = std::min(volume, 1.0f);
    voices.push_back(std::move(v));
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex);
    voices.clear();
}

int AudioMixer::ActiveVoices() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(voices.size());
}

void AudioMixer::Mix(float* out, int frames) {
    std::lock_guard lock(mutex);
    const int outChannels = std::max(channels, 1);
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(outChannels));
    for (Voice& v : voices) {
        const std::vector<float>& s = *v.samples;
        const size_t clipFrames = s.size() / static_cast<size_t>(v.channels);
        const float gain = v.volume * masterVolume;
        for (int f = 0; f < frames; ++f) {
            const size_t i = static_cast<size_t>(v.position);
            if (i >= clipFrames) break;
            // Linear interpolation between neighbouring frames covers clips at other rates.
            const size_t j = std::min(i + 1, clipFrames - 1);
            // The fraction between the two frames: position 2.25 reads frames 2 and 3 with t =
            // 0.25. On the last frame j equals i, so its value is held.
            const float t = static_cast<float>(v.position - static_cast<double>(i));
            for (int c = 0; c < outChannels; ++c) {
                const int from = std::min(c, v.channels - 1); // mono feeds both sides
                const float a = s[i * static_cast<size_t>(v.channels) + static_cast<size_t>(from)];
                const float b = s[j * static_cast<size_t>(v.channels) + static_cast<size_t>(from)];
                out[f * outChannels + c] += gain * (a + (b - a) * t);
            }
            v.position += v.step;
        }
    }
    std::erase_if(voices, [](const Voice& v) {
        return static_cast<size_t>(v.position) >= v.samples->size() / static_cast<size_t>(v.channels);
    });
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(outChannels);
    // Clamping waits until all voices are summed, so opposite signals can still cancel out.
    for (size_t i = 0; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace platform
