#pragma once

#include "platform/audio/WavFile.h"

#include <string>

namespace platform {
class AudioMixer;
}

// --audio-out: a headless run's sound, mixed by the game's mixer frame by frame of game time
// (no device, no audio thread) into a WAV file. The file holds play from its first frame, as a
// replay counts it: frame f of play starts at sample f * rate / fps.
class AudioOut {
public:
    static constexpr int rate = 44100;
    static constexpr int channels = 1;

    explicit AudioOut(platform::AudioMixer& mixer);
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Makes the file; false after saying why in the log.
    bool Open(const std::string& path);
    // Opens the mixer: sounds played from now on are heard.
    void Start();
    // Mixes `seconds` of game time into the file; false (said once) when the file cannot take it.
    bool AfterFrame(float seconds);
    // Completes the file and closes the mixer; false after saying why.
    bool Finish();

private:
    platform::AudioMixer& mixer;
    platform::WavFileWriter writer;
    bool started = false;
    bool failed = false;
    double owedFrames = 0.0; // the fraction of a sample frame carried into the next frame
};
