#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/ui/UiEvent.h"

#include <glm/glm.hpp>

namespace platform {

class Image;

// A pressable rectangle. A pointer going down over it (it being the topmost pointer target
// there, or the nearest button above that target) while it is interactable presses it and runs
// onPress; that pointer going up releases it and runs onRelease, wherever the pointer is then
// and even if the button stopped being interactable meanwhile: every release follows a press.
// The button tints its image: normal, pressed or disabled colour times the image's colour.
class Button : public SceneBehaviour {
public:
    bool interactable = true;
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Image* image = nullptr; // the tinted image; none means the Image on the same object

    UiEvent onPress;
    UiEvent onRelease;
    UiEvent onRefusedPress; // a press while not interactable: nothing is held, no release follows
    bool isPressed = false;
    int pressedBy = 0; // the pointer holding it while isPressed

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable);
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
        v("image", image);
    }

    // interactable and every canvas group above allows interaction.
    bool IsInteractable() const;
    Image* TargetImage() const;
    glm::vec4 Tint() const;
    // The colour to draw the target image with.
    glm::vec4 DisplayColor() const;

    // Used by the event system.
    void Press(int pointerId);
    void Release();
};

} // namespace platform
