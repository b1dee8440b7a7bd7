#pragma once

#include "core/IComponent.h"
#include "platform/audio/AudioClip.h"

// Plays its clip once when the entity is announced (through SoundSystem).
class SpawnSoundComponent : public Tamsel::IComponent {
public:
    platform::AudioClip* spawnSound = nullptr;

    template <class V>
    void Fields(V& v) {
        v("spawnSound", spawnSound);
    }
};
