#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {
class Button;
}

// The game-over screen's button; nothing in this game shows the screen.
class GameOverUI : public platform::SceneBehaviour {
public:
    platform::Button* continueButton = nullptr;

    template <class V>
    void Fields(V& v) {
        v("continueButton", continueButton);
    }
};
