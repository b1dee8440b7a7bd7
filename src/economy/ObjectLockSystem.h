#pragma once

#include "runtime/AGameSystem.h"

class ObjectLockSystem : public Tamsel::AGameSystem {};
