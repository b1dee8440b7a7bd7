#include "services/SoundSystem.h"

#include "core/Entity.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"
#include "game/GameEvent.h"
#include "services/SpawnSoundComponent.h"

#include <stdexcept>

SoundSystem::SoundSystem(platform::AudioSource* bgm, platform::AudioSource* ambient,
                         platform::AudioSource* model)
    : bgmSound(bgm), ambientSound(ambient), soundFXModel(model) {}

void SoundSystem::SetupEvents() {
    gameEvent->onSpawnedEntity += [this](Tamsel::Entity* e) { OnSpawnedEntity(e); };
    gameEvent->onChangeSoundFXVolume += [this](float v) { OnChangeSoundFXVolume(v); };
    gameEvent->onChangeBGMVolume += [this](float v) { OnChangeBGMVolume(v); };
    gameEvent->onChangeAmbientSoundVolume += [this](float v) { OnChangeAmbientSoundVolume(v); };
}

void SoundSystem::OnSpawnedEntity(Tamsel::Entity* entity) {
    auto* sound = entity->GetComponent<SpawnSoundComponent>();
    if (!sound || !sound->spawnSound) return;
    PlaySoundOneShot(sound->spawnSound, entity->transform->GetPosition());
}

void SoundSystem::OnChangeBGMVolume(float volume) {
    bgmSoundVolume = volume;
    SetAudioSourceVolulme(bgmSound, volume);
}

void SoundSystem::OnChangeAmbientSoundVolume(float volume) {
    ambientSoundVolume = volume;
    SetAudioSourceVolulme(ambientSound, volume);
}

void SoundSystem::SetAudioSourceVolulme(platform::AudioSource* source, float volume) {
    if (source) source->volume = volume;
}

void SoundSystem::PlaySoundOneShot(platform::AudioClip* clip, glm::vec3 position) {
    if (!clip) return;
    const float now = platform::Time::timeSinceLevelLoad;
    auto found = soundFXPools.find(clip->GetInstanceID());
    if (found == soundFXPools.end()) {
        SoundFXPool pool;
        pool.sources.push_back(NewPlayer());
        Play(pool.sources.back(), clip, position);
        pool.lastPlayedTime = now;
        soundFXPools.emplace(clip->GetInstanceID(), std::move(pool));
        return;
    }
    SoundFXPool& pool = found->second;
    if (now - pool.lastPlayedTime < minSoundFrameInterval) return;
    pool.lastPlayedTime = now;
    // A player whose sound has ended is switched off, which is what makes it free again.
    for (platform::AudioSource* source : pool.sources)
        if (source->gameObject->ActiveSelf() && !source->IsPlaying()) source->gameObject->SetActive(false);
    for (platform::AudioSource* source : pool.sources)
        if (!source->gameObject->ActiveSelf()) {
            source->gameObject->SetActive(true);
            Play(source, clip, position);
            return;
        }
    pool.sources.push_back(NewPlayer());
    Play(pool.sources.back(), clip, position);
}

platform::AudioSource* SoundSystem::NewPlayer() {
    if (!soundFXModel || !soundFXModel->gameObject->scene)
        throw std::logic_error("SoundSystem: no effect player model in a scene to copy");
    platform::SceneObject* copy =
        platform::Instantiate(*soundFXModel->gameObject, *soundFXModel->gameObject->scene);
    copy->SetActive(true); // the model may be kept switched off
    return copy->GetBehaviour<platform::AudioSource>();
}

void SoundSystem::Play(platform::AudioSource* source, platform::AudioClip* clip, glm::vec3 position) {
    SetAudioSourceVolulme(source, soundFXVolume);
    source->transform->SetPosition(position);
    source->PlayOneShot(*clip);
}
