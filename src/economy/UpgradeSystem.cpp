#include "economy/UpgradeSystem.h"

#include "economy/UpgradeButton.h"
#include "economy/UpgradeData.h"
#include "economy/UpgradeType.h"
#include "economy/UpgradeUI.h"
#include "platform/animation/Animator.h"
#include "platform/math/Math.h"
#include "runtime/GameEvent.h"
#include "runtime/GameStat.h"
#include "shell/Singleton.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The price stays an int: an addition past the range stops at its edge.
int AddSaturating(int price, int amount) {
    const std::int64_t sum = std::int64_t{price} + amount;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The hold timing of the data asset; its defaults when the asset is missing.
const ResourcesData& HoldTiming() {
    static const ResourcesData defaults;
    const ResourcesData* resources = Singleton::instance ? Singleton::instance->resourceData : nullptr;
    return resources ? *resources : defaults;
}

bool IsPriced(UpgradeType type) {
    return type == UpgradeType::AddCharacter || type == UpgradeType::Incomeup;
}

} // namespace

void UpgradeSystem::SetupEvents() {
    gameEvent->onFluctuateMoney += [this] { OnFluctuateMoney(); };
    gameEvent->onChangedCharactersCondition += [this] { OnChangedCharactersCondition(); };
    gameEvent->onForceInteractiveButton +=
        [this](const std::vector<UpgradeType>& types, bool force) { OnForceInteractiveButton(types, force); };
}

// --- Prices ------------------------------------------------------------------------------------

void UpgradeSystem::ApplyUpgrade(UpgradeData& upgradeData, int level) {
    const bool capped = upgradeData.limitMoney >= 0;
    if (capped && upgradeData.currentMoney >= upgradeData.limitMoney) {
        upgradeData.currentMoney = upgradeData.limitMoney;
        return;
    }
    int& price = upgradeData.currentMoney;
    for (const ConsumeData& rule : upgradeData.consumeDatas) {
        if (rule.applyStartNumber > level) continue;
        switch (rule.applyType) {
        case ApplyType::Multiply:
            price = platform::TruncateToInt(rule.applyNumber * static_cast<float>(price));
            break;
        case ApplyType::Addition:
            price = AddSaturating(price, platform::TruncateToInt(rule.applyNumber));
            break;
        case ApplyType::Curve: {
            const float factor = rule.curve.Evaluate(static_cast<float>(level) / 100.0f) + 1.0f;
            price = platform::TruncateToInt(factor * static_cast<float>(price));
            break;
        }
        }
    }
    if (capped) price = std::min(price, upgradeData.limitMoney);
}

void UpgradeSystem::RebuildPrice(UpgradeData& upgradeData, int purchases) {
    upgradeData.currentMoney = upgradeData.initMoney;
    const bool capped = upgradeData.limitMoney >= 0;
    for (int i = 0; i < purchases; ++i) {
        ApplyUpgrade(upgradeData, i + 1);
        // At the cap every further step only pins it there; a huge saved count costs nothing.
        if (capped && upgradeData.currentMoney >= upgradeData.limitMoney) break;
    }
}

UpgradeData* UpgradeSystem::PriceLine(UpgradeType upgradeType) const {
    switch (upgradeType) {
    case UpgradeType::AddCharacter:
        return gameStat->addHumanData;
    case UpgradeType::Incomeup:
        return gameStat->incomeUpData;
    default:
        return nullptr;
    }
}

bool UpgradeSystem::CanAfford(const UpgradeData& data) const {
    return gameStat->currentMoney >= data.currentMoney;
}

void UpgradeSystem::ShowPrice(UpgradeButton* button, const UpgradeData& data) const {
    if (button->text) button->text->text = consumeText + gameStat->ConvertNumberTextUnit(data.currentMoney);
}

// --- Load --------------------------------------------------------------------------------------

void UpgradeSystem::OnLoaded() {
    if (Singleton::instance) {
        const SaveData& record = Singleton::instance->saveData;
        if (gameStat->addHumanData) RebuildPrice(*gameStat->addHumanData, record.humanLevel);
        if (gameStat->incomeUpData) RebuildPrice(*gameStat->incomeUpData, record.incomeLevel);
    }
    if (!gameStat->upgradeUI) return;
    for (UpgradeButton* button : gameStat->upgradeUI->upgradeButtons) {
        if (!button) continue;
        button->onClickStartUpgradeButton += [this](UpgradeButton* b) { OnClickStartUpgradeButton(b); };
        button->onClickEndUpgradeButton += [this](UpgradeButton* b) { OnClickEndUpgradeButton(b); };
        if (button->upgradeType == UpgradeType::Merge) {
            button->SetEnabled(gameStat->CheckIsMergeAble());
        } else if (const UpgradeData* data = PriceLine(button->upgradeType)) {
            ShowPrice(button, *data);
            button->SetEnabled(CanAfford(*data));
        } else if (IsPriced(button->upgradeType)) {
            button->SetEnabled(false); // a line the scene does not name: nothing to buy
        }
    }
}

// --- Press, hold, release ----------------------------------------------------------------------

void UpgradeSystem::OnClickStartUpgradeButton(UpgradeButton* button) {
    if (!button || isHoldingButton || !button->IsEnabled() || !gameStat->isOperatable) return;
    holdingButton = button;
    isHoldingButton = true;
    holdTimeCount = 0.0f;
    holdPeriod = HoldTiming().holdMaxPeriod;
    Purchase(button);
}

void UpgradeSystem::OnClickEndUpgradeButton(UpgradeButton* button) {
    // Only the held button ends its hold: another finger lifting elsewhere does not.
    if (button != holdingButton) return;
    isHoldingButton = false;
    holdingButton = nullptr;
}

void UpgradeSystem::OnUpdate(float deltaTime) {
    CheckHoldingUpgradeButton(deltaTime);
}

void UpgradeSystem::CheckHoldingUpgradeButton(float deltaTime) {
    if (!isHoldingButton || !holdingButton) return;
    // Paused, not ended: the hold resumes once the button is enabled again.
    if (!holdingButton->IsEnabled() || !gameStat->isOperatable) return;
    holdTimeCount += deltaTime;
    if (holdTimeCount < holdPeriod) return;
    holdTimeCount = 0.0f;
    const ResourcesData& timing = HoldTiming();
    if (holdPeriod > timing.holdMinPeriod) holdPeriod -= timing.periodDecreaseAmount;
    switch (holdingButton->upgradeType) {
    case UpgradeType::Merge:
        gameEvent->onMergeCharacterButtonPushed.Invoke();
        break;
    case UpgradeType::AddCharacter:
        PurchaseAddCharacter(holdingButton);
        break;
    default: // an income purchase is one per press
        break;
    }
}

// --- Purchases ---------------------------------------------------------------------------------

void UpgradeSystem::Purchase(UpgradeButton* button) {
    switch (button->upgradeType) {
    case UpgradeType::AddCharacter:
        PurchaseAddCharacter(button);
        break;
    case UpgradeType::Incomeup:
        PurchaseIncomeUp(button);
        break;
    case UpgradeType::Merge:
        gameEvent->onMergeCharacterButtonPushed.Invoke();
        break;
    case UpgradeType::RodEnhance:
        break;
    }
}

void UpgradeSystem::PurchaseAddCharacter(UpgradeButton* button) {
    UpgradeData* data = gameStat->addHumanData;
    if (!data || !Singleton::instance) return;
    if (!CanAfford(*data)) { // an enabled flag that is out of date is corrected, not trusted
        RefreshPriceButtons();
        return;
    }
    gameEvent->onAddCharacterButtonPushed.Invoke(); // takes the price and drops the worker in
    CountPurchase(button, *data, Singleton::instance->saveData.humanLevel);
}

void UpgradeSystem::PurchaseIncomeUp(UpgradeButton* button) {
    UpgradeData* data = gameStat->incomeUpData;
    if (!data || !Singleton::instance) return;
    if (!CanAfford(*data)) {
        RefreshPriceButtons();
        return;
    }
    gameEvent->onIncomeUpButtonPushed.Invoke(); // takes the price
    CountPurchase(button, *data, Singleton::instance->saveData.incomeLevel);
    RestartIncomeupAnimation();
}

void UpgradeSystem::CountPurchase(UpgradeButton* button, UpgradeData& data, int& level) {
    if (level < std::numeric_limits<int>::max()) ++level;
    Singleton::instance->Save();
    ApplyUpgrade(data, level);
    ShowPrice(button, data);
    // The money handler refreshed the buttons against the old price; the new one decides now.
    RefreshPriceButtons();
}

void UpgradeSystem::RestartIncomeupAnimation() const {
    platform::SceneObject* target = gameStat->upgradeUI ? gameStat->upgradeUI->incomeupAnimator : nullptr;
    if (!target) return;
    target->SetActive(false);
    target->SetActive(true);
    // Our animators keep their clock across a switch off and on; start them over explicitly.
    std::vector<platform::Animator*> animators;
    target->GetBehavioursInChildren(animators);
    for (platform::Animator* animator : animators)
        animator->Rebind();
}

// --- Refreshes ---------------------------------------------------------------------------------

void UpgradeSystem::RefreshPriceButtons() const {
    if (!gameStat->upgradeUI) return;
    for (UpgradeButton* button : gameStat->upgradeUI->upgradeButtons) {
        if (!button || !IsPriced(button->upgradeType)) continue;
        const UpgradeData* data = PriceLine(button->upgradeType);
        button->SetEnabled(data && CanAfford(*data));
    }
}

void UpgradeSystem::OnFluctuateMoney() {
    RefreshPriceButtons();
}

void UpgradeSystem::OnChangedCharactersCondition() {
    if (!gameStat->upgradeUI) return;
    const bool mergeAble = gameStat->CheckIsMergeAble();
    for (UpgradeButton* button : gameStat->upgradeUI->upgradeButtons)
        if (button && button->upgradeType == UpgradeType::Merge)
            button->SetEnabled(button->forceInteractive && mergeAble);
}

void UpgradeSystem::OnForceInteractiveButton(const std::vector<UpgradeType>& upgradeTypes,
                                             bool forceInteractive) {
    if (!gameStat->upgradeUI) return;
    for (UpgradeType type : upgradeTypes) {
        for (UpgradeButton* button : gameStat->upgradeUI->upgradeButtons) {
            if (!button || button->upgradeType != type) continue;
            button->forceInteractive = forceInteractive;
            if (type == UpgradeType::Merge) {
                button->SetEnabled(forceInteractive && gameStat->CheckIsMergeAble());
            } else if (IsPriced(type)) {
                const UpgradeData* data = PriceLine(type);
                button->SetEnabled(forceInteractive && data && CanAfford(*data));
            }
        }
    }
}
