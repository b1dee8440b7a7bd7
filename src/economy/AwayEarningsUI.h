#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

// The "While you were away" panel. Its scene object is the panel's root, shown only while an
// offer waits; a full-screen plate under it keeps touches off the world meanwhile.
class AwayEarningsUI : public platform::SceneBehaviour {
public:
    platform::Text* amountText = nullptr;
    platform::Button* takeButton = nullptr;

    template <class V>
    void Fields(V& v) {
        v("amountText", amountText);
        v("takeButton", takeButton);
    }
};
