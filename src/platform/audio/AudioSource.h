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
        v("clip", clip);
        v("volume", volume);
        v("mute", mute);
    }

    // Plays `clip` once.
    void Play();
    // Plays `other` once at volume * volumeScale.
    void PlayOneShot(const AudioClip& other, float volumeScale = 1.0f);
    // Whether a sound started here is still sounding, by the frame clock (Time::time), so it
    // reads the same headless and with a device.
    bool IsPlaying() const;

private:
    float playingUntil = 0.0f;
    bool played = false;
};

} // namespace platform
