// The sound and vibration switches: each press flips the saved record's member and saves it, the
// panel's texts follow, and the sound and haptics systems go quiet while their switch is off.
#include "economy/SettingsSystem.h"
#include "economy/SettingsUI.h"

#include "EconomyLevel.h"
#include "game/GameEvent.h"
#include "platform/android/AndroidBridge.h"
#include "services/AndroidVibration.h"
#include "services/GameSounds.h"
#include "services/HapticsSystem.h"
#include "services/HapticsType.h"
#include "services/SoundSystem.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class SettingsSwitches : public EconomyLevel<support::LevelFixture> {
protected:
    SettingsUI* ui = nullptr;
    // Owned by the installed bridge slot; this pointer is for reading the recorded calls and is
    // good until TearDown replaces the bridge.
    platform::RecordingAndroidBridge* bridge = nullptr;
    int saves = 0;

    void SetUp() override {
        EconomyLevel::SetUp();
        auto recording = std::make_unique<platform::RecordingAndroidBridge>();
        bridge = recording.get();
        platform::AndroidBridge::Install(std::move(recording));
        // Reset both here and in TearDown, so that nothing it keeps from one test's bridge reaches
        // the next.
        AndroidVibration::ResetForTests();
        // Counts the requests to save in place of storing anything, so tests can tell a press that
        // saves from one that does not.
        stat.onSaveRecord = [this] { ++saves; };

        ui = scene.CreateObject("Settings")->AddBehaviour<SettingsUI>();
        // Makes a button with a text child and hands the text back through the pointer argument,
        // so the panel's two switch labels are filled in directly.
        auto button = [&](const char* name, platform::Text** text) {
            platform::SceneObject* o = scene.CreateObject(name, &ui->gameObject->transform);
            *text = scene.CreateObject("Text", &o->transform)->AddBehaviour<platform::Text>();
            return o->AddBehaviour<platform::Button>();
        };
        platform::Text* unused = nullptr;
        ui->settingsButton = button("SettingsButton", &unused);
        ui->panel = scene.CreateObject("Panel", &ui->gameObject->transform);
        ui->soundButton = button("SoundButton", &ui->soundText);
        ui->vibrationButton = button("VibrationButton", &ui->vibrationText);
    }
    void TearDown() override {
        // The level is torn down first, while the recording bridge is still installed; the bridge
        // goes last.
        EconomyLevel::TearDown();
        AndroidVibration::ResetForTests();
        platform::AndroidBridge::Install(nullptr);
    }

    // The switches with the two systems they silence, loaded over the record as it stands.
    SoundSystem& Load() {
        Build(support::SystemList(std::make_unique<SettingsSystem>(ui), std::make_unique<HapticsSystem>(),
                                  SoundSystem::WithPlayersIn(scene, GameSounds::Synthesised())));
        master->OnLoaded();
        return System<SoundSystem>();
    }

    // A money gain: a light vibration and the money sound. Whether each came out.
    std::pair<bool, bool> Gain(SoundSystem& sound) {
        // Both traces are emptied first, so the result tells only about this one gain. A recorded
        // bridge call means a vibration, and a sound pool that exists again means a sound was
        // played.
        bridge->calls.clear();
        sound.soundFXPools.clear();
        Events().onVribrate.Invoke(HapticsType::Light);
        Events().onGetMoney.Invoke(100, glm::vec3(0.0f));
        // Vibration comes first and sound second in the pair, so (true, false) means that only the
        // sound is off.
        return {!bridge->MethodCalls().empty(), !sound.soundFXPools.empty()};
    }
};

TEST_F(SettingsSwitches, EachPressFlipsItsSwitchInTheRecordSavesItAndSilencesItsSystem) {
    SoundSystem& sound = Load();
    // A reference to the live record, not a copy, so it shows each flip as soon as the button is
    // pressed.
    const SaveData& record = Singleton::instance->saveData;
    EXPECT_EQ(ui->soundText->text, "Sound: On");
    EXPECT_EQ(ui->vibrationText->text, "Vibration: On");
    EXPECT_EQ(Gain(sound), std::make_pair(true, true));

    ui->soundButton->onPress.Invoke();
    EXPECT_FALSE(record.soundOn);
    // Each press must leave the other switch as it was, so both members are checked.
    EXPECT_TRUE(record.vibrationOn);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ui->soundText->text, "Sound: Off");
    EXPECT_EQ(Gain(sound), std::make_pair(true, false));

    ui->vibrationButton->onPress.Invoke();
    EXPECT_FALSE(record.vibrationOn);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(ui->vibrationText->text, "Vibration: Off");
    EXPECT_EQ(Gain(sound), std::make_pair(false, false));

    // Pressing both again has to bring the two systems back without loading the level anew.
    ui->soundButton->onPress.Invoke();
    ui->vibrationButton->onPress.Invoke();
    EXPECT_TRUE(record.soundOn && record.vibrationOn);
    EXPECT_EQ(Gain(sound), std::make_pair(true, true));
}

TEST_F(SettingsSwitches, ALoadedRecordWithTheSwitchesOffShowsThemOffAndStaysQuiet) {
    // Changed before Load, so this stands for a record stored with both switches off.
    Singleton::instance->saveData.soundOn = false;
    Singleton::instance->saveData.vibrationOn = false;
    SoundSystem& sound = Load();
    EXPECT_EQ(ui->soundText->text, "Sound: Off");
    EXPECT_EQ(ui->vibrationText->text, "Vibration: Off");
    EXPECT_EQ(Gain(sound), std::make_pair(false, false));
    EXPECT_EQ(saves, 0); // loading changes nothing
}

TEST_F(SettingsSwitches, TheSettingsButtonOpensAndShutsThePanelWhichStartsShut) {
    Load();
    EXPECT_FALSE(ui->panel->ActiveSelf());
    ui->settingsButton->onPress.Invoke();
    EXPECT_TRUE(ui->panel->ActiveSelf());
    ui->settingsButton->onPress.Invoke();
    EXPECT_FALSE(ui->panel->ActiveSelf());
    // Whether the panel is open is not part of the record, so opening and shutting it asks for no
    // save.
    EXPECT_EQ(saves, 0);
}

TEST_F(SettingsSwitches, MutingTheRunLeavesTheSavedSwitchAlone) {
    SoundSystem::muteEveryGame = true;
    SoundSystem& sound = Load();
    // The flag is shared by every SoundSystem, so it is cleared at once to keep later tests
    // audible. The sound stays off below all the same, which shows that the system took the flag
    // over by the end of loading.
    SoundSystem::muteEveryGame = false;
    EXPECT_TRUE(Singleton::instance->saveData.soundOn);
    EXPECT_EQ(ui->soundText->text, "Sound: On");
    // Sound is silent although its switch reads on; vibration does not depend on this flag.
    EXPECT_EQ(Gain(sound), std::make_pair(true, false));
}

} // namespace
