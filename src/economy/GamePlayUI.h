/*
 * Holds the scene references through which GameRuleSystem shows the balance, the income rate and
 * the area buttons; it skips a null one.
 */
#pragma once

#include "economy/AreaMoveButton.h"
#include "platform/ui/Text.h"

// The play screen's money texts and area move buttons.
class GamePlayUI : public platform::SceneBehaviour {
public:
    platform::Text* moneyText = nullptr; // the balance
    AreaMoveButton* rightAreaMoveButton = nullptr;
    AreaMoveButton* leftAreaMoveButton = nullptr;
    // Average of ten one-second buckets, rewritten about once a second.
    platform::Text* moneyPerSecText = nullptr;

    template <class V>
    void Fields(V& v) {
        v("moneyText", moneyText);
        v("rightAreaMoveButton", rightAreaMoveButton);
        v("leftAreaMoveButton", leftAreaMoveButton);
        v("moneyPerSecText", moneyPerSecText);
    }
};
