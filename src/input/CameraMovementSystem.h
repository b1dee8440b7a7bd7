#pragma once

#include "runtime/AGameSystem.h"

class CameraMovementSystem : public Tamsel::AGameSystem {};
