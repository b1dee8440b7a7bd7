/*
 * Feeds the game's entity type lists to the numbering and the name registry, then has each folder
 * register its own content types. Numbering runs first.
 */
#include "shell/GameTypes.h"

#include "core/CoreTypes.h"
#include "core/ECSDefinition.h"
#include "game/GameRecordTypes.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "runtime/RuntimeTypes.h"
#include "shell/FadeLayer.h"
#include "shell/GameMain.h"
#include "tools/ToolTypes.h"

void InitGameTypeNumbers() {
    Tamsel::ECSDefinition::Init(gameComponentTypes, gameGroupTypes);
}

void RegisterGameTypes() {
    InitGameTypeNumbers();
    Tamsel::RegisterCoreTypes();
    // Takes the same tuple as the numbering, so both follow one order.
    Tamsel::RegisterComponentNames(gameComponentTypes);
    Tamsel::RegisterRuntimeTypes();
    RegisterGameRecordTypes();
    RegisterCharacterTypes();
    RegisterEconomyTypes();
    RegisterProductionTypes();
    RegisterToolTypes();
    // The two behaviours of this folder are registered directly, under their class names.
    platform::BehaviourRegistry::Register<GameMain>("GameMain");
    platform::BehaviourRegistry::Register<FadeLayer>("FadeLayer");
}
