#pragma once

#include "economy/ConsumeData.h"
#include "platform/assets/DataAsset.h"

#include <vector>

// The price line of one upgrade.
class UpgradeData : public platform::DataAsset {
public:
    int initMoney = 0; // the price at level 0
    std::vector<ConsumeData> consumeDatas;
    int limitMoney = -1;  // the price cap; negative: none
    int currentMoney = 0; // the current price, rebuilt at every load
    // The add-worker line only: how many free workers the merge area holds; negative: no bound.
    int maxFreeCharacters = -1;

    template <class V>
    void Fields(V& v) {
        v("initMoney", initMoney);
        v("consumeDatas", consumeDatas);
        v("limitMoney", limitMoney);
        v("maxFreeCharacters", maxFreeCharacters);
    }
};
