/*
 * Groups entities by their StockSpotComponent, which systems read as data1.
 */
#pragma once

#include "core/ComponentGroup.h"
#include "production/StockSpotComponent.h"

class StockSpotGroup : public Tamsel::ComponentGroupOf<StockSpotGroup, StockSpotComponent> {};
