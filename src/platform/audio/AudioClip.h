#pragma once

#include "platform/assets/DataAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Decoded sound: interleaved float samples in [-1, 1]. The sample data is shared with the voices
// that play it, so a clip may go away while its last one-shot still sounds. Content refers to a
// clip by the path of its WAV file (loaded as a data asset, see RegisterAudioTypes).
class AudioClip : public DataAsset {
public:
    int frequency = 44100; // frames per second
    int channels = 1;      // 1 or 2
    std::shared_ptr<const std::vector<float>> samples;

    AudioClip() : instanceID(NextInstanceID()) {}
    // A copy shares the samples but is a clip of its own, with its own identity.
    AudioClip(const AudioClip& other)
        : frequency(other.frequency), channels(other.channels), samples(other.samples),
          instanceID(NextInstanceID()) {
        name = other.name;
        assetPath = other.assetPath;
    }
    AudioClip& operator=(const AudioClip& other) {
        name = other.name;
        assetPath = other.assetPath;
        frequency = other.frequency;
        channels = other.channels;
        samples = other.samples;
        return *this;
    }

    // Unique per clip for the whole process (copies included).
    int GetInstanceID() const { return instanceID; }

    int Frames() const { return samples && channels > 0 ? static_cast<int>(samples->size()) / channels : 0; }
    float Length() const {
        return frequency > 0 ? static_cast<float>(Frames()) / static_cast<float>(frequency) : 0.0f;
    }

    // Throws std::invalid_argument for a channel count other than 1 or 2, a rate that is not
    // positive, or data that is not whole frames.
    static AudioClip Create(std::string clipName, int channelCount, int frequencyHz, std::vector<float> data);

    // A RIFF WAVE file of 8, 16, 24 or 32-bit integer PCM or 32-bit float samples, one or two
    // channels. Throws std::invalid_argument naming `clipName` and what is wrong with the bytes.
    static AudioClip DecodeWav(const std::vector<std::uint8_t>& bytes, std::string clipName);

private:
    int instanceID;
    static int NextInstanceID() {
        static int next = 0;
        return ++next;
    }
};

} // namespace platform
