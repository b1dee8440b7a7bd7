/*
 * Turns frame times into whole sample frames, has the mixer fill a block of that length and
 * appends it to the file. Start() has to come before AfterFrame() mixes anything, and after a
 * failed write nothing more is mixed.
 */
#include "AudioOut.h"

#include "platform/audio/AudioMixer.h"
#include "platform/log/Log.h"

#include <cmath>
#include <vector>

AudioOut::AudioOut(platform::AudioMixer& m) : mixer(m) {}

AudioOut::~AudioOut() {
    if (started) mixer.Close();
}

bool AudioOut::Open(const std::string& path) {
    std::string error;
    if (writer.Open(path, channels, rate, error)) return true;
    platform::Log::Error(error);
    return false;
}

void AudioOut::Start() {
    if (started) return;
    started = true;
    mixer.Open(rate, channels);
}

bool AudioOut::AfterFrame(float seconds) {
    if (!started || failed) return !failed;
    owedFrames += static_cast<double>(seconds) * rate;
    // Only whole sample frames can be mixed: at 1/64 s a frame 689.0625 are owed, so 689 are
    // written and the rest is carried, and the sixteenth frame writes 690.
    const int frames = static_cast<int>(std::floor(owedFrames));
    owedFrames -= frames;
    if (frames <= 0) return true;
    std::vector<float> block(static_cast<size_t>(frames) * channels);
    mixer.Mix(block.data(), frames);
    if (writer.Write(block.data(), block.size())) return true;
    failed = true;
    std::string error;
    writer.Close(error);
    platform::Log::Error(error);
    return false;
}

bool AudioOut::Finish() {
    if (started) {
        mixer.Close();
        started = false;
    }
    if (failed) return false;
    std::string error;
    if (writer.Close(error)) return true;
    platform::Log::Error(error);
    return false;
}
