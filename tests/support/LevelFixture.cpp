#include "support/LevelFixture.h"

#include "platform/EngineTypes.h"
#include "shell/GameTypes.h"

namespace support {

void RegisterTypes() {
    static const bool done = [] {
        InitGameTypeNumbers();
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        return true;
    }();
    (void)done;
}

} // namespace support
