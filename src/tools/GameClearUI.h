#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {
class Button;
}

// The game-clear screen's button; nothing in this game shows the screen.
class GameClearUI : public platform::SceneBehaviour {
public:
    platform::Button* nextButton = nullptr;

    template <class V>
    void Fields(V& v) {
        v("nextButton", nextButton);
    }
};
