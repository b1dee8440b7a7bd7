#pragma once

#include "runtime/AGameSystem.h"
#include "services/SoundFXPool.h"

#include <glm/glm.hpp>
#include <unordered_map>

namespace platform {
class AudioClip;
class AudioSource;
} // namespace platform

namespace Tamsel {
class Entity;
}

// Plays an entity's spawn sound when it is announced, through per-clip pools of effect players
// copied from a model, and keeps the music, ambience and effect volumes. A clip cannot start
// again sooner than minSoundFrameInterval after its last start.
class SoundSystem : public Tamsel::AGameSystem {
public:
    platform::AudioSource* bgmSound = nullptr;
    platform::AudioSource* ambientSound = nullptr;
    platform::AudioSource* soundFXModel = nullptr;     // template copied for effect players
    std::unordered_map<int, SoundFXPool> soundFXPools; // by the clip's identity
    float soundFXVolume = 1.0f;
    float ambientSoundVolume = 1.0f;
    float bgmSoundVolume = 1.0f;
    float minSoundFrameInterval = 0.1f;

    // The three players come from the scene; copies of the model go into the model's scene.
    SoundSystem(platform::AudioSource* bgmSound, platform::AudioSource* ambientSound,
                platform::AudioSource* soundFXModel);

    void SetupEvents() override;
    void OnSpawnedEntity(Tamsel::Entity* entity);
    void OnChangeSoundFXVolume(float volume) { soundFXVolume = volume; }
    void OnChangeBGMVolume(float volume);
    void OnChangeAmbientSoundVolume(float volume);

    // Copies the model when every player of the clip is busy (a scene object per new player).
    void PlaySoundOneShot(platform::AudioClip* clip, glm::vec3 position);
    static void SetAudioSourceVolulme(platform::AudioSource* source, float volume);

private:
    platform::AudioSource* NewPlayer();
    void Play(platform::AudioSource* source, platform::AudioClip* clip, glm::vec3 position);
};
