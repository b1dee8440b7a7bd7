#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace Tamsel {

class MasterSystem;

// The one behaviour the engine calls each frame for the game: forwards the frame's delta time.
// The shell enables it only once the master system has loaded.
class GameMainUpdater : public platform::SceneBehaviour {
public:
    MasterSystem* masterSystem = nullptr;

    void Update() override;
};

} // namespace Tamsel
