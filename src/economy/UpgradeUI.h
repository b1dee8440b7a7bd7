#pragma once

#include "economy/UpgradeButton.h"
#include "platform/scene/SceneObject.h"

#include <vector>

// The upgrade panel: its buttons, and the object whose animation plays once per income purchase.
class UpgradeUI : public platform::SceneBehaviour {
public:
    std::vector<UpgradeButton*> upgradeButtons;
    platform::SceneObject* incomeupAnimator = nullptr;

    template <class V>
    void Fields(V& v) {
        v("upgradeButtons", upgradeButtons);
        v("incomeupAnimator", incomeupAnimator);
    }
};
