/*
 * Starts clips on the shared mixer and works out from frame time when the last of them ends.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioMixer.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace platform {

void AudioSource::Play() {
    if (clip) PlayOneShot(*clip);
}

void AudioSource::PlayOneShot(const AudioClip& other, float volumeScale) {
    if (mute) return;
    AudioMixer::Main().Play(other, volume * volumeScale);
    const float end = Time::time + other.Length();
    // Keeps the later end, so a short sound started over a long one does not cut the playing time.
    playingUntil = played ? std::max(playingUntil, end) : end;
    played = true;
}

bool AudioSource::IsPlaying() const {
    return played && Time::time < playingUntil;
}

} // namespace platform
