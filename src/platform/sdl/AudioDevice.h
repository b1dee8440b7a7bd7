#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

#include <cstddef>
#include <string>

namespace platform::sdl {

// The sound output: opens SDL audio and lets the mixer fill it from SDL's audio thread. No
// device is not an error: one line says so and the game goes on silent.
class AudioDevice {
public:
    explicit AudioDevice(AudioMixer& mixer = AudioMixer::Main());
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return device != 0; }

    // A WAV file (any format SDL reads) as float samples, mono or stereo at the file's rate.
    // Throws std::runtime_error with SDL's message when it cannot be read.
    static AudioClip LoadWav(const std::string& path);
    static AudioClip LoadWav(const void* bytes, size_t size, std::string name);

private:
    AudioMixer& mixer;
    unsigned device = 0;
    bool subsystem = false;
};

} // namespace platform::sdl
