/*
 * Gathers the type registration of physics, rendering, user interface, animation, audio and
 * navigation into one call, to be made before those types are looked up by name.
 */
#include "platform/EngineTypes.h"

#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace platform {

void RegisterEngineTypes() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAnimationTypes();
    RegisterAudioTypes();
    RegisterNavigationTypes();
}

} // namespace platform
