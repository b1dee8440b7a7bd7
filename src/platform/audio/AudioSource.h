#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/scene/SceneBehaviour.h"

namespace platform {

// A player of sounds on a scene object. Plays are one-shots mixed by the AudioMixer; a volume
// change does not touch sounds already playing.
class AudioSource : public SceneBehaviour {
public:
    AudioClip* clip = nullptr; // not owned
    float volume = 1.0f;
    bool mute = false;

    template <class V>
    void Fields(V& v) {
        v("volume", volume);
        v("mute", mute);
    }

    // Plays `clip` once.
    void Play();
    // Plays `other` once at volume * volumeScale.
    void PlayOneShot(const AudioClip& other, float volumeScale = 1.0f);
};

} // namespace platform
