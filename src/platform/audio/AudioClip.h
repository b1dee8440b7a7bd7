#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Decoded sound: interleaved float samples in [-1, 1]. The sample data is shared with the voices
// that play it, so a clip may go away while its last one-shot still sounds.
class AudioClip {
public:
    std::string name;
    int frequency = 44100; // frames per second
    int channels = 1;      // 1 or 2
    std::shared_ptr<const std::vector<float>> samples;

    int Frames() const { return samples && channels > 0 ? static_cast<int>(samples->size()) / channels : 0; }
    float Length() const {
        return frequency > 0 ? static_cast<float>(Frames()) / static_cast<float>(frequency) : 0.0f;
    }

    // Throws std::invalid_argument for a channel count other than 1 or 2, a rate that is not
    // positive, or data that is not whole frames.
    static AudioClip Create(std::string clipName, int channelCount, int frequencyHz, std::vector<float> data);
};

} // namespace platform
