/*
 * Turns game events into one-shot sounds. Event handlers choose a clip and a position, and each
 * ends in PlaySoundOneShot, which drops the request when silent or too soon after the clip's last
 * start, then reuses a free player of that clip or copies the model. Pools are keyed by clip, so
 * events that share a clip also share its players and its minimum interval. The game's sounds must
 * be set before SetupEvents, because the handlers for them are registered only then, and OnLoaded
 * must count the open locks before the first unlock event.
 */
#include "services/SoundSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterState.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "economy/ObjectLockGroup.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"
#include "production/MaterialComponent.h"
#include "services/GameSounds.h"
#include "services/SpawnSoundComponent.h"
#include "shell/SaveData.h"

#include <stdexcept>

SoundSystem::SoundSystem(platform::AudioSource* bgm, platform::AudioSource* ambient,
                         platform::AudioSource* model)
    : bgmSound(bgm), ambientSound(ambient), soundFXModel(model) {}

// Keeps only a pointer to `sounds`, so that object must outlive the system.
std::unique_ptr<SoundSystem> SoundSystem::WithPlayersIn(platform::Scene& scene, const GameSounds& sounds) {
    platform::SceneObject* root = scene.CreateObject("Sound");
    auto player = [&](const char* name) {
        return scene.CreateObject(name, &root->transform)->AddBehaviour<platform::AudioSource>();
    };
    platform::AudioSource* bgm = player("BGM");
    platform::AudioSource* ambient = player("Ambient");
    platform::AudioSource* model = player("SoundFX");
    // The model is only copied, never played; NewPlayer switches each copy on.
    model->gameObject->SetActive(false);
    auto system = std::make_unique<SoundSystem>(bgm, ambient, model);
    system->gameSounds = &sounds;
    system->mute = muteEveryGame;
    return system;
}

void SoundSystem::SetupEvents() {
    gameEvent->onSpawnedEntity += [this](Tamsel::Entity* e) { OnSpawnedEntity(e); };
    gameEvent->onChangeSoundFXVolume += [this](float v) { OnChangeSoundFXVolume(v); };
    gameEvent->onChangeBGMVolume += [this](float v) { OnChangeBGMVolume(v); };
    gameEvent->onChangeAmbientSoundVolume += [this](float v) { OnChangeAmbientSoundVolume(v); };
    if (gameSounds) SetupGameSoundEvents();
}

// The handlers hold references into the sounds object, which has to live as long as the
// subscriptions. Simultaneous events with the same clip are heard once: two workers landing within
// minSoundFrameInterval give one landing sound.
void SoundSystem::SetupGameSoundEvents() {
    const GameSounds& s = *gameSounds;
    Tamsel::GameEvent& e = *gameEvent;
    e.onGroundedSpawnCharacter += [this, &s](CharacterComponent* ch) { PlayAt(s.landing, ch); };
    e.onOneTouchEntityBegin +=
        [this](Tamsel::Entity* entity, glm::vec3, platform::RaycastHit) { OnOneTouchEntityBegin(entity); };
    e.onCharacterPutMergeArea += [this, &s](CharacterComponent* ch, glm::vec3) { PlayAt(s.drop, ch); };
    e.onCharacterPutFreeWorkSpot +=
        [this, &s](CharacterComponent* ch, WorkSpotComponent*, CharacterWorkingSpot*) { PlayAt(s.drop, ch); };
    // A merge on the merge area, and a merge into a working worker, which takes its slot.
    e.onCharacterMerged += [this, &s] { PlaySoundOneShot(&s.merge, {}); };
    e.onAlternateWorking += [this, &s](CharacterComponent* merged, CharacterComponent*, WorkSpotComponent*,
                                       CharacterWorkingSpot*) { PlayAt(s.merge, merged); };
    e.onGetMoney += [this, &s](int, glm::vec3 position) { PlaySoundOneShot(&s.money, position); };
    // The three buttons and the paid unlock below share one clip, and therefore one pool and one
    // interval.
    e.onAddCharacterButtonPushed += [this, &s] { PlaySoundOneShot(&s.purchase, {}); };
    e.onIncomeUpButtonPushed += [this, &s] { PlaySoundOneShot(&s.purchase, {}); };
    e.onMergeCharacterButtonPushed += [this, &s] { PlaySoundOneShot(&s.purchase, {}); };
    e.onUnlockObjectByMoney += [this, &s](int) { PlaySoundOneShot(&s.purchase, {}); };
    e.onUnlockObject += [this] { OnUnlockObject(); };
    e.onRefusedPurchase += [this, &s] { PlaySoundOneShot(&s.refused, {}); };
    e.onBuildingLevelUp += [this, &s] { PlaySoundOneShot(&s.buildingFinished, {}); };
}

// Takes the starting count, so locks already open in a loaded game do not set off the unlock sound
// at the first event.
void SoundSystem::OnLoaded() {
    if (gameSounds) openLocks = CountOpenLocks();
}

// The stroke and the spawn sound are independent: an entity with both components asks for both
// clips.
void SoundSystem::OnSpawnedEntity(Tamsel::Entity* entity) {
    // Each stroke of a creating spot's work spawns one material: the stroke sounds with it.
    if (gameSounds)
        if (auto* material = entity->GetComponent<MaterialComponent>())
            if (const platform::AudioClip* stroke = gameSounds->Stroke(material->materialType))
                PlaySoundOneShot(stroke, entity->transform->GetPosition());
    auto* sound = entity->GetComponent<SpawnSoundComponent>();
    if (!sound || !sound->spawnSound) return;
    PlaySoundOneShot(sound->spawnSound, entity->transform->GetPosition());
}

void SoundSystem::OnOneTouchEntityBegin(Tamsel::Entity* entity) {
    // Listening after the character control: a worker it took is held by now, one it refused is not.
    auto* ch = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
    if (!ch || ch->currentState != CharacterState::Hold) return;
    // gameSounds needs no null test here, since this handler is registered only when the sounds
    // are set.
    PlayAt(gameSounds->pickUp, ch);
}

void SoundSystem::OnUnlockObject() {
    // The event also comes when an unlock is bought (to save it) and while its animation still
    // runs; the sound is for a lock that has really opened since the last time.
    const int open = CountOpenLocks();
    // With 2 locks open at the last event, another event that still counts 2 stays silent; one
    // that counts 3 plays the sound once, even if it is repeated afterwards.
    if (open > openLocks) PlaySoundOneShot(&gameSounds->unlock, {});
    // Stored even when the count fell, so that a later opening is measured from the lower number.
    openLocks = open;
}

int SoundSystem::CountOpenLocks() {
    int open = 0;
    entityManager->Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        if (group.data1 && !group.data1->isLock) ++open;
    });
    return open;
}

// A missing worker, owner or transform does not suppress the sound; it plays at the world origin
// instead.
void SoundSystem::PlayAt(const platform::AudioClip& clip, const CharacterComponent* ch) {
    const glm::vec3 position =
        ch && ch->owner && ch->owner->transform ? ch->owner->transform->GetPosition() : glm::vec3(0.0f);
    PlaySoundOneShot(&clip, position);
}

// Music and ambience change at once on their player, while the effect volume is only stored and
// reaches an effect player when Play next starts it.
void SoundSystem::OnChangeBGMVolume(float volume) {
    bgmSoundVolume = volume;
    SetAudioSourceVolulme(bgmSound, volume);
}

void SoundSystem::OnChangeAmbientSoundVolume(float volume) {
    ambientSoundVolume = volume;
    SetAudioSourceVolulme(ambientSound, volume);
}

// Accepts a null player, so a system built without music or ambience still remembers the volume.
void SoundSystem::SetAudioSourceVolulme(platform::AudioSource* source, float volume) {
    if (source) source->volume = volume;
}

// Without a save record the saved switch counts as on, and only `mute` can silence the system.
bool SoundSystem::IsSilent() const {
    return mute || (gameStat && gameStat->saveData && !gameStat->saveData->soundOn);
}

void SoundSystem::PlaySoundOneShot(const platform::AudioClip* clip, glm::vec3 position) {
    // Leaves before the pools are touched: a silent request neither creates players nor moves the
    // clip's last start time.
    if (!clip || IsSilent()) return;
    const float now = platform::Time::timeSinceLevelLoad;
    auto found = soundFXPools.find(clip->GetInstanceID());
    if (found == soundFXPools.end()) {
        SoundFXPool pool;
        pool.sources.push_back(NewPlayer());
        Play(pool.sources.back(), clip, position);
        pool.lastPlayedTime = now;
        // Stored only after the first player exists and has started, so a throw from NewPlayer
        // leaves no empty pool behind.
        soundFXPools.emplace(clip->GetInstanceID(), std::move(pool));
        return;
    }
    SoundFXPool& pool = found->second;
    // A request that comes too soon is dropped, not queued: with the interval at 0.1 and a last
    // start at 5.00, one at 5.05 is lost and one at 5.20 plays.
    if (now - pool.lastPlayedTime < minSoundFrameInterval) return;
    pool.lastPlayedTime = now;
    // A player whose sound has ended is switched off, which is what makes it free again.
    for (platform::AudioSource* source : pool.sources)
        if (source->gameObject->ActiveSelf() && !source->IsPlaying()) source->gameObject->SetActive(false);
    for (platform::AudioSource* source : pool.sources)
        if (!source->gameObject->ActiveSelf()) {
            // Being switched on also marks the player as taken; left off, it would be picked again
            // while still sounding.
            source->gameObject->SetActive(true);
            Play(source, clip, position);
            return;
        }
    // All players are still sounding, so the pool grows by one.
    pool.sources.push_back(NewPlayer());
    Play(pool.sources.back(), clip, position);
}

// Needs a model that belongs to a scene, because the copy is placed in that same scene; throws
// std::logic_error otherwise.
platform::AudioSource* SoundSystem::NewPlayer() {
    if (!soundFXModel || !soundFXModel->gameObject->scene)
        throw std::logic_error("SoundSystem: no effect player model in a scene to copy");
    platform::SceneObject* copy =
        platform::Instantiate(*soundFXModel->gameObject, *soundFXModel->gameObject->scene);
    copy->SetActive(true); // the model may be kept switched off
    return copy->GetBehaviour<platform::AudioSource>();
}

// Sets volume and position on each start, since a reused player still carries those of its
// previous sound.
void SoundSystem::Play(platform::AudioSource* source, const platform::AudioClip* clip, glm::vec3 position) {
    SetAudioSourceVolulme(source, soundFXVolume);
    source->transform->SetPosition(position);
    source->PlayOneShot(*clip);
}
