/*
 * Hooks sound into the scene and asset systems: the source type goes into the behaviour registry,
 * and a .wav file's bytes become a heap-allocated clip named by its key.
 */
#include "platform/audio/Audio.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/TypeRegistry.h"

namespace platform {

void RegisterAudioTypes() {
    BehaviourRegistry::Register<AudioSource>("AudioSource");
    AssetDatabase::RegisterFileLoader(
        ".wav",
        [](const std::vector<std::uint8_t>& bytes, const std::string& key) -> std::unique_ptr<DataAsset> {
            return std::make_unique<AudioClip>(AudioClip::DecodeWav(bytes, key));
        });
}

} // namespace platform
