#include "economy/UpgradeSystem.h"

#include "characters/CharacterComponent.h"
#include "economy/RefusedTap.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradeData.h"
#include "economy/UpgradeType.h"
#include "economy/UpgradeUI.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/animation/Animator.h"
#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "shell/SaveData.h"

#include <algorithm>
#include <cmath>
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
const ResourcesData& HoldTiming(const ResourcesData* resources) {
    static const ResourcesData defaults;
    return resources ? *resources : defaults;
}

bool IsPriced(UpgradeType type) {
    return type == UpgradeType::AddCharacter || type == UpgradeType::Incomeup;
}

bool IsBounded(const UpgradeData* addHumanData) {
    return addHumanData && addHumanData->maxFreeCharacters >= 0;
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

namespace {

constexpr std::int64_t intMin = std::numeric_limits<int>::min();
constexpr std::int64_t intMax = std::numeric_limits<int>::max();

// The first level from which a curve rule's factor no longer changes: a curve holds its last
// value past its last key (keys at an infinite time hold the one before them).
std::int64_t CurveSettlesAt(const platform::AnimationCurve& curve) {
    float last = -std::numeric_limits<float>::infinity();
    for (const platform::Keyframe& key : curve.keys)
        if (std::isfinite(key.time)) last = std::max(last, key.time);
    if (!(last > 0.0f)) return 0;
    if (static_cast<double>(last) * 100.0 > static_cast<double>(intMax)) return intMax + 1; // never
    // Levels are read as float(level) / 100: settle on the first level that reads at the key.
    std::int64_t level = static_cast<std::int64_t>(std::ceil(static_cast<double>(last) * 100.0));
    while (level > 0 && static_cast<float>(level - 1) / 100.0f >= last)
        --level;
    while (level <= intMax && static_cast<float>(level) / 100.0f < last)
        ++level;
    return level;
}

// The last level up to which every level from `level` on steps the price as `level` does:
// no rule starts in between and no curve rule in force still changes with the level.
int SameStepUntil(const UpgradeData& data, int level, int purchases) {
    std::int64_t last = purchases;
    for (const ConsumeData& rule : data.consumeDatas) {
        if (rule.applyStartNumber > level) {
            last = std::min<std::int64_t>(last, std::int64_t{rule.applyStartNumber} - 1);
        } else if (rule.applyType == ApplyType::Curve && level < CurveSettlesAt(rule.curve)) {
            return level;
        }
    }
    return static_cast<int>(last);
}

// When the rules in force at `level` only add (a factor of exactly 1 changes nothing below 2^24,
// where a float holds every int), one step adds their sum while the price stays inside `band`
// along the way. Fills the sum and the band's edges a price must keep to; false otherwise.
bool AddsOnly(const UpgradeData& data, int level, std::int64_t& sum, std::int64_t& lowest,
              std::int64_t& highest) {
    std::int64_t band = intMax;
    std::int64_t low = 0, high = 0;
    sum = 0;
    for (const ConsumeData& rule : data.consumeDatas) {
        if (rule.applyStartNumber > level) continue;
        float factor = 1.0f;
        if (rule.applyType == ApplyType::Multiply) factor = rule.applyNumber;
        if (rule.applyType == ApplyType::Curve)
            factor = rule.curve.Evaluate(static_cast<float>(level) / 100.0f) + 1.0f;
        if (rule.applyType != ApplyType::Addition) {
            if (factor != 1.0f) return false;
            band = std::int64_t{1} << 24;
            continue;
        }
        sum += platform::TruncateToInt(rule.applyNumber);
        low = std::min(low, sum);
        high = std::max(high, sum);
    }
    // The price plus every partial sum must stay inside the band: then no step saturates.
    lowest = -band - low;
    highest = band - high;
    return true;
}

} // namespace

bool UpgradeSystem::RepeatStep(UpgradeData& data, int level, std::int64_t steps) {
    const bool capped = data.limitMoney >= 0;
    int& price = data.currentMoney;
    std::int64_t sum = 0, lowest = 0, highest = 0;
    const bool addsOnly = AddsOnly(data, level, sum, lowest, highest);
    while (steps > 0) {
        // At the cap every further level only pins it there.
        if (capped && price >= data.limitMoney) {
            price = data.limitMoney;
            return false;
        }
        if (addsOnly && sum != 0 && price >= lowest && price <= highest) {
            // Exact as the steps one by one would be, without walking them.
            const std::int64_t room = sum > 0 ? (highest - price) / sum : (price - lowest) / -sum;
            const std::int64_t jump = std::min(steps, room + 1);
            std::int64_t next = price + jump * sum;
            if (capped) next = std::min<std::int64_t>(next, data.limitMoney);
            price = static_cast<int>(std::clamp(next, intMin, intMax));
            steps -= jump;
            continue;
        }
        const int before = price;
        ApplyUpgrade(data, level);
        --steps;
        // A price this step no longer moves (a saturated one above all) stays for the rest.
        if (price == before) return true;
        if (steps == 0) return true;
        const int after = price;
        ApplyUpgrade(data, level);
        --steps;
        if (price == before) { // two prices in turn: the count left decides which one stays
            if (steps % 2 == 1) price = after;
            return true;
        }
    }
    return true;
}

void UpgradeSystem::RebuildPrice(UpgradeData& upgradeData, int purchases) {
    upgradeData.currentMoney = upgradeData.initMoney;
    // Level by level the rules in force change only where a rule starts or a curve still
    // climbs; in between the same step repeats, and a saturated price ends it. So a huge saved
    // count costs no more than the content's own breakpoints.
    for (int level = 1; level <= purchases && level > 0;) {
        const int last = SameStepUntil(upgradeData, level, purchases);
        if (!RepeatStep(upgradeData, level, std::int64_t{last} - level + 1)) return;
        if (last == std::numeric_limits<int>::max()) return;
        level = last + 1;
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

bool UpgradeSystem::CanBuy(UpgradeType upgradeType, const UpgradeData& data) const {
    if (upgradeType == UpgradeType::AddCharacter && IsMergeAreaFull()) return false;
    return CanAfford(data);
}

bool UpgradeSystem::IsMergeAreaFull() const {
    const UpgradeData* data = gameStat->addHumanData;
    if (!IsBounded(data)) return false;
    // Free: on the merge area, neither held nor at a work spot. A worker still falling in (or
    // merging) counts too: otherwise a fast hold buys past the bound before the first one lands.
    int free = 0;
    for (const CharacterComponent* ch : gameStat->characterComponents)
        if (ch && ch->currentState != CharacterState::Hold && ch->currentState != CharacterState::Work &&
            !ch->currentWorkSpot)
            ++free;
    return free >= data->maxFreeCharacters;
}

void UpgradeSystem::ShowPrice(UpgradeButton* button, const UpgradeData& data) const {
    if (!button->text) return;
    if (button->upgradeType == UpgradeType::AddCharacter && IsMergeAreaFull())
        button->text->text = fullText;
    else
        button->text->text = consumeText + gameStat->ConvertNumberTextUnit(data.currentMoney);
}

// --- Load --------------------------------------------------------------------------------------

void UpgradeSystem::OnLoaded() {
    if (gameStat->saveData) {
        const SaveData& record = *gameStat->saveData;
        if (gameStat->addHumanData) RebuildPrice(*gameStat->addHumanData, record.humanLevel);
        if (gameStat->incomeUpData) RebuildPrice(*gameStat->incomeUpData, record.incomeLevel);
    }
    if (!gameStat->upgradeUI) return;
    for (UpgradeButton* button : gameStat->upgradeUI->upgradeButtons) {
        if (!button) continue;
        button->onClickStartUpgradeButton += [this](UpgradeButton* b) { OnClickStartUpgradeButton(b); };
        button->onClickEndUpgradeButton += [this](UpgradeButton* b) { OnClickEndUpgradeButton(b); };
        button->onClickDisabledUpgradeButton += [this](UpgradeButton* b) { OnClickDisabledUpgradeButton(b); };
        if (button->upgradeType == UpgradeType::Merge) {
            button->SetEnabled(gameStat->CheckIsMergeAble());
        } else if (const UpgradeData* data = PriceLine(button->upgradeType)) {
            ShowPrice(button, *data);
            button->SetEnabled(CanBuy(button->upgradeType, *data));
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
    holdPeriod = HoldTiming(gameStat->resourceData).holdMaxPeriod;
    Purchase(button);
}

void UpgradeSystem::OnClickEndUpgradeButton(UpgradeButton* button) {
    // Only the held button ends its hold: another finger lifting elsewhere does not.
    if (button != holdingButton) return;
    isHoldingButton = false;
    holdingButton = nullptr;
}

void UpgradeSystem::OnClickDisabledUpgradeButton(UpgradeButton* button) {
    // A button the tutorial holds back, or a merge with nothing to merge, is no refused purchase.
    if (!button || !IsPriced(button->upgradeType) || !button->forceInteractive || !gameStat->isOperatable)
        return;
    Refuse(button);
}

void UpgradeSystem::Refuse(UpgradeButton* button) {
    gameEvent->onRefusedPurchase.Invoke();
    if (button->isRefusing) return; // the running shake already answers
    auto* rect = button->gameObject ? button->gameObject->GetBehaviour<platform::RectTransform>() : nullptr;
    platform::Routine routine = RefusedTap::ShakeIE(rect ? &rect->anchoredPosition.x : nullptr, refusedShake,
                                                    button->text, &button->isRefusing);
    gameEvent->onTweenActivate.Invoke(routine);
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
    const ResourcesData& timing = HoldTiming(gameStat->resourceData);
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
        if (!PurchaseAddCharacter(button)) Refuse(button);
        break;
    case UpgradeType::Incomeup:
        if (!PurchaseIncomeUp(button)) Refuse(button);
        break;
    case UpgradeType::Merge:
        gameEvent->onMergeCharacterButtonPushed.Invoke();
        break;
    case UpgradeType::RodEnhance:
        break;
    }
}

bool UpgradeSystem::PurchaseAddCharacter(UpgradeButton* button) {
    UpgradeData* data = gameStat->addHumanData;
    if (!data || !gameStat->saveData) return true;   // nothing to buy, nothing refused
    if (!CanBuy(UpgradeType::AddCharacter, *data)) { // an out-of-date enabled flag is corrected, not trusted
        RefreshPriceButtons();
        return false;
    }
    gameEvent->onAddCharacterButtonPushed.Invoke(); // takes the price and drops the worker in
    CountPurchase(button, *data, gameStat->saveData->humanLevel);
    return true;
}

bool UpgradeSystem::PurchaseIncomeUp(UpgradeButton* button) {
    UpgradeData* data = gameStat->incomeUpData;
    if (!data || !gameStat->saveData) return true;
    if (!CanAfford(*data)) {
        RefreshPriceButtons();
        return false;
    }
    gameEvent->onIncomeUpButtonPushed.Invoke(); // takes the price
    CountPurchase(button, *data, gameStat->saveData->incomeLevel);
    RestartIncomeupAnimation();
    return true;
}

void UpgradeSystem::CountPurchase(UpgradeButton* button, UpgradeData& data, int& level) {
    if (level < std::numeric_limits<int>::max()) ++level;
    gameStat->SaveRecord();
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
        // A bounded add-worker line flips between its price and "Full" with the workers.
        if (data && button->upgradeType == UpgradeType::AddCharacter && IsBounded(data))
            ShowPrice(button, *data);
        button->SetEnabled(data && CanBuy(button->upgradeType, *data));
    }
}

void UpgradeSystem::OnFluctuateMoney() {
    RefreshPriceButtons();
}

void UpgradeSystem::OnChangedCharactersCondition() {
    if (!gameStat->upgradeUI) return;
    if (IsBounded(gameStat->addHumanData)) RefreshPriceButtons(); // room on the merge area may have changed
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
                button->SetEnabled(forceInteractive && data && CanBuy(type, *data));
            }
        }
    }
}
