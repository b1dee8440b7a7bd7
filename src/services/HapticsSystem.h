#pragma once

#include "runtime/AGameSystem.h"

class HapticsSystem : public Tamsel::AGameSystem {};
