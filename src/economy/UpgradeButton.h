#pragma once

#include "economy/UpgradeType.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "runtime/Event.h"

// One button of the upgrade panel. Its button's interactable flag is what the player sees as
// available or greyed; the upgrade system keeps it and the price text in step with the balance.
class UpgradeButton : public platform::SceneBehaviour {
public:
    platform::Button* button = nullptr;
    UpgradeType upgradeType = UpgradeType::AddCharacter;
    Tamsel::Event<UpgradeButton*> onClickStartUpgradeButton; // runtime wiring, not content
    Tamsel::Event<UpgradeButton*> onClickEndUpgradeButton;
    Tamsel::Event<UpgradeButton*> onClickDisabledUpgradeButton; // a press the button refused
    platform::Text* text = nullptr;                             // the price text
    bool forceInteractive = true; // false: the handlers that honour it keep the button disabled
    bool isRefusing = false;      // its refusal shake is under way (runtime)

    template <class V>
    void Fields(V& v) {
        v("button", button);
        v("upgradeType", upgradeType);
        v("text", text);
        v("forceInteractive", forceInteractive);
    }

    // Wires the button's press and release to OnButtonDown and OnButtonUp, and a press while
    // disabled to onClickDisabledUpgradeButton.
    void Awake() override;

    void OnButtonDown();
    void OnButtonUp();

    // The interactable flag of the button; a button-less one is never enabled.
    bool IsEnabled() const { return button && button->interactable; }
    void SetEnabled(bool value) const {
        if (button) button->interactable = value;
    }
};
