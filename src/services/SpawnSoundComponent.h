#pragma once

#include "core/IComponent.h"

class SpawnSoundComponent : public Tamsel::IComponent {
public:
    // spawnSound: added with the audio clip
};
