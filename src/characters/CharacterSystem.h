#pragma once

#include "runtime/AGameSystem.h"

class CharacterSystem : public Tamsel::AGameSystem {};
