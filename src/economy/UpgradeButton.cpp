/*
 * Passes the platform button's press, release and refused press on as events carrying this
 * UpgradeButton, so one handler can serve several buttons.
 */
#include "economy/UpgradeButton.h"

void UpgradeButton::Awake() {
    if (!button) return;
    button->onPress += [this] { OnButtonDown(); };
    button->onRelease += [this] { OnButtonUp(); };
    button->onRefusedPress += [this] { onClickDisabledUpgradeButton.Invoke(this); };
}

void UpgradeButton::OnButtonDown() {
    onClickStartUpgradeButton.Invoke(this);
}

void UpgradeButton::OnButtonUp() {
    onClickEndUpgradeButton.Invoke(this);
}
