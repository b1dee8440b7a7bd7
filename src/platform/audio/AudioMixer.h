#pragma once

#include "platform/audio/AudioClip.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Mixes one-shot clips into the output stream. The game thread calls Play; the audio backend's
// thread calls Mix. With no output open (headless, no sound device) Play does nothing, so
// nothing piles up unheard.
class AudioMixer {
public:
    // Voices beyond this drop the oldest: a burst of effects must not grow without bound.
    static constexpr int maxVoices = 32;

    float masterVolume = 1.0f;

    // The process-wide mixer the audio sources play through.
    static AudioMixer& Main();

    // Set by the backend when its device opens (and back to closed when it shuts).
    void Open(int outputFrequency, int outputChannels);
    void Close();
    bool IsOpen() const;
    int OutputFrequency() const { return frequency; }
    int OutputChannels() const { return channels; }

    void Play(const AudioClip& clip, float volume);
    void StopAll();
    int ActiveVoices() const;

    // Writes `frames` frames of the output format into `out` (overwriting it).
    void Mix(float* out, int frames);

private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        int channels = 1;
        double position = 0.0; // in clip frames
        double step = 1.0;     // clip frames per output frame
        float volume = 1.0f;
    };
    mutable std::mutex mutex;
    std::vector<Voice> voices;
    int frequency = 0;
    int channels = 0;
};

} // namespace platform
