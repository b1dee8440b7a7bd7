/*
 * Fills the two layer numbers, which read 0 until then.
 */
#include "game/Definition.h"

#include "platform/scene/Layers.h"

void Definition::Init() {
    normalLayer = platform::Layers::NameToLayer("Character");
    effectLayer = platform::Layers::NameToLayer("EffectCharacter");
}
