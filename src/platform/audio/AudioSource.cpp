#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioMixer.h"

namespace platform {

void AudioSource::Play() {
    if (clip) PlayOneShot(*clip);
}

void AudioSource::PlayOneShot(const AudioClip& other, float volumeScale) {
    if (mute) return;
    AudioMixer::Main().Play(other, volume * volumeScale);
}

} // namespace platform
