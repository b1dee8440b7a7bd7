#pragma once

#include "runtime/AGameSystem.h"
#include "services/SoundFXPool.h"

#include "platform/physics/RaycastHit.h"

#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>

class CharacterComponent;
class GameSounds;

namespace platform {
class AudioClip;
class AudioSource;
class Scene;
} // namespace platform

namespace Tamsel {
class Entity;
}

// Plays an entity's spawn sound when it is announced, through per-clip pools of effect players
// copied from a model, and keeps the music, ambience and effect volumes. A clip cannot start
// again sooner than minSoundFrameInterval after its last start.
//
// Given the game's sounds it also answers the game's own events (a landing, a pick-up, a drop, a
// merge, a work stroke, money, a purchase, an unlock, a finished building, a refused tap). It only listens:
// what it reads of the world it reads after the systems that raise those events have acted on them.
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
    const GameSounds* gameSounds = nullptr; // none: only the entities' spawn sounds
    bool mute = false;                      // on: nothing starts (what plays runs out)
    // --mute: every game WithPlayersIn builds from then on (a reload too) starts muted. Set by the
    // boot, once; the saved sound switch is not touched.
    static inline bool muteEveryGame = false;

    // The three players come from the scene; copies of the model go into the model's scene.
    SoundSystem(platform::AudioSource* bgmSound, platform::AudioSource* ambientSound,
                platform::AudioSource* soundFXModel);

    // The shipped game's: its own three players under one scene object "Sound" in `scene` (the
    // effect model switched off), playing `sounds`.
    static std::unique_ptr<SoundSystem> WithPlayersIn(platform::Scene& scene, const GameSounds& sounds);

    void SetupEvents() override;
    void OnLoaded() override;
    void OnSpawnedEntity(Tamsel::Entity* entity);
    void OnChangeSoundFXVolume(float volume) { soundFXVolume = volume; }
    void OnChangeBGMVolume(float volume);
    void OnChangeAmbientSoundVolume(float volume);

    // Copies the model when every player of the clip is busy (a scene object per new player).
    void PlaySoundOneShot(const platform::AudioClip* clip, glm::vec3 position);
    static void SetAudioSourceVolulme(platform::AudioSource* source, float volume);
    void SetMute(bool muted) { mute = muted; }
    // Muted for the run, or the player's switch (the saved record's soundOn) is off.
    bool IsSilent() const;

private:
    int openLocks = 0; // how many locks stood open at the last unlock event

    void SetupGameSoundEvents();
    void OnOneTouchEntityBegin(Tamsel::Entity* entity);
    void OnUnlockObject();
    int CountOpenLocks();
    void PlayAt(const platform::AudioClip& clip, const CharacterComponent* ch);
    platform::AudioSource* NewPlayer();
    void Play(platform::AudioSource* source, const platform::AudioClip* clip, glm::vec3 position);
};
