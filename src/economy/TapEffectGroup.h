/*
 * Groups TapEffectComponent objects, adding nothing to what ComponentGroupOf supplies.
 */
#pragma once

#include "core/ComponentGroup.h"
#include "economy/TapEffectComponent.h"

class TapEffectGroup : public Tamsel::ComponentGroupOf<TapEffectGroup, TapEffectComponent> {};
