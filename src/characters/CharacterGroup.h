/*
 * Component group for workers; its behaviour comes entirely from its base.
 */
#pragma once

#include "characters/CharacterComponent.h"
#include "core/ComponentGroup.h"

class CharacterGroup : public Tamsel::ComponentGroupOf<CharacterGroup, CharacterComponent> {};
