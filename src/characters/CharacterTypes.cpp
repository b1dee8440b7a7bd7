/*
 * Registers one behaviour and five data asset classes by name, so they can be looked up by string.
 * Component and group types are listed in the header's tuples instead.
 */
#include "characters/CharacterTypes.h"

#include "characters/AnimationEventHandler.h"
#include "characters/CharacterPutableData.h"
#include "characters/MergeAreaPutableData.h"
#include "characters/MergeableType.h"
#include "characters/OtherCharacterPutableData.h"
#include "characters/WorkSpotPutableData.h"
#include "platform/scene/TypeRegistry.h"

void RegisterCharacterTypes() {
    platform::BehaviourRegistry::Register<AnimationEventHandler>("AnimationEventHandler");

    using platform::DataAssetRegistry;
    // The base strategy is registered as well: it isn't abstract, and its Decide refuses every
    // drop.
    DataAssetRegistry::Register<MergeableType>("MergeableType");
    DataAssetRegistry::Register<CharacterPutableData>("CharacterPutableData");
    DataAssetRegistry::Register<MergeAreaPutableData>("MergeAreaPutableData");
    DataAssetRegistry::Register<OtherCharacterPutableData>("OtherCharacterPutableData");
    DataAssetRegistry::Register<WorkSpotPutableData>("WorkSpotPutableData");
}
