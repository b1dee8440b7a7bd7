/*
 * Ties the shell's behaviour types to string keys in the platform's behaviour registry, in one
 * call.
 */
#include "shell/ShellTypes.h"

#include "platform/scene/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "shell/FadeLayer.h"
#include "shell/GameMain.h"

void RegisterShellTypes() {
    platform::BehaviourRegistry::Register<GameMain>("GameMain");
    platform::BehaviourRegistry::Register<FadeLayer>("FadeLayer");
}
