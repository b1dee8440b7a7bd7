#pragma once

#include "runtime/AGameSystem.h"

class PoolSystem : public Tamsel::AGameSystem {};
