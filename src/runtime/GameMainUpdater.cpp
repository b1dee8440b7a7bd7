/*
 * Passes the frame's delta time to the master system, if one is set.
 */
#include "runtime/GameMainUpdater.h"

#include "platform/time/Time.h"
#include "runtime/MasterSystem.h"

namespace Tamsel {

void GameMainUpdater::Update() {
    if (masterSystem) masterSystem->OnUpdate(platform::Time::deltaTime);
}

} // namespace Tamsel
