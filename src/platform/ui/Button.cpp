/*
 * Turns a button's press state and its interactability into the colour its image is drawn with,
 * and runs the events as a pointer takes and lets go of it.
 */
#include "platform/ui/Button.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace platform {

bool Button::IsInteractable() const {
    return interactable && (!gameObject || CanvasGroup::EffectiveInteractable(*gameObject));
}

Image* Button::TargetImage() const {
    if (image) return image;
    return gameObject ? gameObject->GetBehaviour<Image>() : nullptr;
}

// Disabled outranks pressed: a held button that stops being interactable shows disabledColor while
// isPressed stays true.
glm::vec4 Button::Tint() const {
    if (!IsInteractable()) return disabledColor;
    return isPressed ? pressedColor : normalColor;
}

glm::vec4 Button::DisplayColor() const {
    const Image* target = TargetImage();
    return (target ? target->color : glm::vec4(1.0f)) * Tint();
}

void Button::Press(int pointerId) {
    isPressed = true;
    pressedBy = pointerId;
    onPress.Invoke();
}

void Button::Release() {
    // A repeated call ends here, so onRelease runs once per press.
    if (!isPressed) return;
    isPressed = false;
    onRelease.Invoke();
}

} // namespace platform
