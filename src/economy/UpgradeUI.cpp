// GameStat's query of the upgrade panel.
#include "economy/UpgradeUI.h"
#include "runtime/GameStat.h"

// Null when the scene has no panel or no button matches; empty list entries are skipped.
UpgradeButton* GameStat::GetUpgradeButton(UpgradeType upgradeType) {
    if (!upgradeUI) return nullptr;
    for (UpgradeButton* button : upgradeUI->upgradeButtons)
        if (button && button->upgradeType == upgradeType) return button;
    return nullptr;
}
