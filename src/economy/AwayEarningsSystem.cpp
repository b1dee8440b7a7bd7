#include "economy/AwayEarningsSystem.h"

#include "economy/AwayEarnings.h"
#include "economy/AwayEarningsUI.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "shell/SaveData.h"

#include <string>
#include <utility>

AwayEarningsSystem::AwayEarningsSystem(AwayEarningsUI* panel, Clock clock)
    : panel(panel), clock(std::move(clock)) {}

std::unique_ptr<AwayEarningsSystem> AwayEarningsSystem::WithPanelIn(const platform::Scene& scene,
                                                                    Clock clock) {
    return std::make_unique<AwayEarningsSystem>(scene.FindBehaviour<AwayEarningsUI>(true), std::move(clock));
}

void AwayEarningsSystem::SetupEvents() {
    // Read as the last session left it, before this start saves anything: every commit stamps the
    // record with the time of now.
    const SaveData* record = gameStat->saveData;
    // A panel without its button could never be closed, and would keep every touch off the world.
    if (!panel || !panel->takeButton || !clock || !record) return;
    offer = AwayEarnings::Payment(record->lastSaveTime, record->lastIncomePerSecond, clock());
}

void AwayEarningsSystem::OnLoaded() {
    ShowPanel(false);
    if (offer <= 0) {
        offer = 0;
        return;
    }
    if (panel->amountText) {
        // As the money text reads: no bare ".0" below the first unit.
        std::string amount = gameStat->ConvertNumberTextUnit(offer);
        if (amount.size() > 2 && amount.ends_with(".0")) amount.resize(amount.size() - 2);
        panel->amountText->text = "$ +" + amount;
    }
    panel->takeButton->onPress += [this] { Take(); };
    ShowPanel(true);
}

void AwayEarningsSystem::Take() {
    if (offer <= 0) return;
    const std::int64_t amount = offer;
    offer = 0;
    ShowPanel(false);
    gameEvent->onMoneyGetAnimation.Invoke(amount);
}

void AwayEarningsSystem::ShowPanel(bool shown) {
    if (panel && panel->gameObject) panel->gameObject->SetActive(shown);
}
