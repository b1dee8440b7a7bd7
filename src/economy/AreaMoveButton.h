#pragma once

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "runtime/Event.h"

// One of the two area move buttons of the play screen.
class AreaMoveButton : public platform::SceneBehaviour {
public:
    platform::Button* button = nullptr;
    platform::SceneObject* exclamationIcon = nullptr;     // scene data; no code drives it
    platform::Text* text = nullptr;                       // names the area it leads to; may be none
    Tamsel::Event<AreaMoveButton*> onClickAreaMoveButton; // runtime wiring, not content

    template <class V>
    void Fields(V& v) {
        v("button", button);
        v("exclamationIcon", exclamationIcon);
        v("text", text);
    }

    // Wires the button's press to onClickAreaMoveButton.
    void Awake() override {
        if (button) button->onPress += [this] { onClickAreaMoveButton.Invoke(this); };
    }
};
