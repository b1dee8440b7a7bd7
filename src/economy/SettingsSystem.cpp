/*
 * Turns presses on the settings panel into changes of the saved record and shows the result. A
 * switch press flips its flag in gameStat->saveData, saves the record, then calls Refresh, which
 * takes the texts from the record and not from the press. Without a record the switches do
 * nothing, though the panel still opens and shuts.
 */
#include "economy/SettingsSystem.h"

#include "economy/SettingsUI.h"
#include "game/GameStat.h"
#include "platform/scene/Scene.h"
#include "shell/SaveData.h"

std::unique_ptr<SettingsSystem> SettingsSystem::In(platform::Scene& scene) {
    return std::make_unique<SettingsSystem>(scene.FindBehaviour<SettingsUI>(true));
}

void SettingsSystem::OnLoaded() {
    if (!settingsUI) return;
    SettingsUI& ui = *settingsUI;
    // Run this once: each call adds the handlers again, and two on one switch would flip it and
    // flip it back. They capture this, so the system must outlive the presses.
    if (ui.settingsButton) ui.settingsButton->onPress += [this] { OnClickSettingsButton(); };
    if (ui.soundButton) ui.soundButton->onPress += [this] { OnClickSoundButton(); };
    if (ui.vibrationButton) ui.vibrationButton->onPress += [this] { OnClickVibrationButton(); };
    if (ui.panel) ui.panel->SetActive(false);
    Refresh();
}

void SettingsSystem::OnClickSettingsButton() {
    if (settingsUI && settingsUI->panel) settingsUI->panel->SetActive(!settingsUI->panel->ActiveSelf());
}

void SettingsSystem::OnClickSoundButton() {
    if (!gameStat->saveData) return;
    gameStat->saveData->soundOn = !gameStat->saveData->soundOn;
    gameStat->SaveRecord();
    Refresh();
}

void SettingsSystem::OnClickVibrationButton() {
    if (!gameStat->saveData) return;
    gameStat->saveData->vibrationOn = !gameStat->saveData->vibrationOn;
    gameStat->SaveRecord();
    Refresh();
}

void SettingsSystem::Refresh() {
    if (!settingsUI || !gameStat->saveData) return;
    const SaveData& record = *gameStat->saveData;
    if (settingsUI->soundText) settingsUI->soundText->text = record.soundOn ? soundOnText : soundOffText;
    if (settingsUI->vibrationText)
        settingsUI->vibrationText->text = record.vibrationOn ? vibrationOnText : vibrationOffText;
}
