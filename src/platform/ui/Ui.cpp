/*
 * Ties the name of each interface behaviour to its C++ class in BehaviourRegistry, so that a
 * behaviour can be looked up by that name. The registry is shared static state; a new interface
 * behaviour needs its own line in RegisterUiTypes.
 */
#include "platform/ui/Ui.h"

#include "platform/scene/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeAreaPanel.h"
#include "platform/ui/Text.h"

namespace platform {

void RegisterUiTypes() {
    BehaviourRegistry::Register<RectTransform>("RectTransform");
    BehaviourRegistry::Register<Canvas>("Canvas");
    BehaviourRegistry::Register<CanvasGroup>("CanvasGroup");
    BehaviourRegistry::Register<Image>("Image");
    BehaviourRegistry::Register<Text>("Text");
    BehaviourRegistry::Register<Button>("Button");
    BehaviourRegistry::Register<EventSystem>("EventSystem");
    BehaviourRegistry::Register<SafeAreaPanel>("SafeAreaPanel");
}

} // namespace platform
