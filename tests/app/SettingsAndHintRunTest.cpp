// The settings corner and the first-minute hint in whole headless runs: the switches are read
// from the record (absent: on) and kept across restarts, a game with sound off is silent, and
// the hint walks its four steps on the player's own actions and never comes back once done.
#include "GamePlay.h"
#include "support/TempFolder.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace play;

// The hint's --dump-ui line taken at `at`, or null.
Json HintLine(const std::string& out, const std::string& at) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("{\"at\":")) continue;
        Json j = Json::parse(line);
        if (j["at"] == at && j.value("entity", "") == "Hint") return j;
    }
    return nullptr;
}

const Json* Text(const UiDump& dump, const std::string& name) {
    const Json* e = dump.Named(name);
    return e ? &(*e)["text"] : nullptr;
}

class SettingsAndHintRun : public ::testing::Test {
protected:
    support::TempFolder dir{"settings"};
    Game game{dir.Path()};

    Pixel SettingsButton() {
        const Game::Result look = game.Play({}, 40);
        const Json* button = look.start.Named("SettingsButton");
        EXPECT_NE(button, nullptr) << look.run.out;
        return button ? Middle(*button) : Pixel{};
    }
};

TEST_F(SettingsAndHintRun, TheSwitchesComeFromTheRecordAndATapFlipsOneForTheNextRunToo) {
    const Pixel settings = SettingsButton();
    struct Row {
        const char* record;
        const char* sound;
        const char* vibration;
    };
    const Row rows[] = {
        {R"({"money":100})", "Sound: On", "Vibration: On"}, // a record from before the switches
        {R"({"soundOn":false,"vibrationOn":false})", "Sound: Off", "Vibration: Off"},
        {R"({"soundOn":true,"vibrationOn":false})", "Sound: On", "Vibration: Off"},
    };
    Script open;
    open.Tap(10, settings);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        game.startRecord = row.record;
        const Game::Result r = game.Play(open, 40);
        EXPECT_EQ(r.start.Named("SoundText"), nullptr) << "the panel starts shut";
        ASSERT_NE(Text(r.exit, "SoundText"), nullptr) << r.run.out;
        EXPECT_EQ(*Text(r.exit, "SoundText"), row.sound);
        EXPECT_EQ(*Text(r.exit, "VibrationText"), row.vibration);
    }

    // Open, flip the sound off: saved, and so read by the next run.
    game.startRecord = "";
    const Pixel sound = Middle(*game.Play(open, 40).exit.Named("SoundButton"));
    Script flip = open;
    flip.Tap(30, sound);
    const Game::Result flipped = game.Play(flip, 60);
    EXPECT_EQ(flipped.record["soundOn"], false);
    EXPECT_EQ(flipped.record["vibrationOn"], true);
    game.startRecord = flipped.record.dump();
    EXPECT_EQ(*Text(game.Play(open, 40).exit, "SoundText"), "Sound: Off");
}

TEST_F(SettingsAndHintRun, AGameWithSoundSwitchedOffIsSilent) {
    game.startRecord = R"({"money":1000})";
    const Pixel add = Middle(*game.Play({}, 40).start.Named("AddWorkerButton"));
    Script buy;
    buy.Tap(10, add).Tap(60, add);
    const fs::path replay = dir / "buy.txt", wav = dir / "sound.wav";
    std::ofstream(replay) << buy.Text();
    float peaks[2] = {};
    const char* records[] = {R"({"money":1000})", R"({"money":1000,"soundOn":false})"};
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(game.DataFolder());
        fs::create_directories(game.DataFolder());
        std::ofstream(game.DataFolder() / "GameSave") << records[i];
        const ProgramRun run = RunProgram(game.Arguments(replay, 150) + " --audio-out " + wav.string());
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const std::string bytes = ReadText(wav);
        const platform::AudioClip heard =
            platform::AudioClip::DecodeWav({bytes.begin(), bytes.end()}, wav.string());
        for (float s : *heard.samples)
            peaks[i] = std::max(peaks[i], std::abs(s));
        EXPECT_EQ(Json::parse(ReadText(game.DataFolder() / "GameSave"))["humanLevel"], 2);
    }
    EXPECT_GT(peaks[0], 0.02f); // the purchases and landings are heard with the switch on
    EXPECT_EQ(peaks[1], 0.0f);
}

TEST_F(SettingsAndHintRun, TheHintWalksItsStepsOnThePlayersActionsAndNeverComesBack) {
    game.startRecord = R"({"money":5000})";
    const Game::Result fresh = game.Play({}, 40);
    const Json first = HintLine(fresh.run.out, "start");
    ASSERT_TRUE(first.is_object()) << fresh.run.out;
    EXPECT_EQ(first["step"], 0);
    EXPECT_EQ(first["target"], "AddWorkerButton");
    const Pixel add = Middle(*fresh.start.Named("AddWorkerButton"));
    const Json& addRect = (*fresh.start.Named("AddWorkerButton"))["rect"];
    // On the button itself, right of its words.
    EXPECT_GT(first["screen"][0].get<double>(), addRect[0].get<double>() + addRect[2].get<double>() * 0.5);
    EXPECT_LT(first["screen"][0].get<double>(), addRect[0].get<double>() + addRect[2].get<double>());
    EXPECT_GT(first["screen"][1].get<double>(), addRect[1].get<double>());
    EXPECT_LT(first["screen"][1].get<double>(), addRect[1].get<double>() + addRect[3].get<double>());

    // 1: a worker bought; the hint now drags it onto the tree.
    Script script;
    script.Tap(0, add);
    Game::Result r = game.Play(script, 100);
    Json hint = HintLine(r.run.out, "exit");
    ASSERT_TRUE(hint.is_object()) << r.run.out;
    EXPECT_EQ(hint["step"], 1);
    EXPECT_EQ(hint["target"], "WorkSpot");
    EXPECT_EQ(Pixel(Middle(hint)).x, Middle(*r.exit.Spot("wood")).x);
    ASSERT_EQ(r.exit.characters.size(), 1u);
    EXPECT_EQ(hint["from"], r.exit.characters[0]["screen"]);

    // 2: put to work where the hint said; two more bought, and the hint drags one onto the other.
    script.Drag(100, Middle(r.exit.characters[0]), Middle(*r.exit.Spot("wood"))).Tap(130, add).Tap(150, add);
    r = game.Play(script, 260);
    hint = HintLine(r.run.out, "exit");
    ASSERT_TRUE(hint.is_object()) << r.run.out;
    EXPECT_EQ(hint["step"], 2);
    EXPECT_EQ(hint["target"], "Character");
    std::vector<Json> free;
    for (const Json& ch : r.exit.characters)
        if (ch["state"] == "Free") free.push_back(ch);
    ASSERT_EQ(free.size(), 2u) << r.run.out;
    EXPECT_EQ(hint["from"], free[0]["screen"]);
    EXPECT_EQ(hint["screen"], free[1]["screen"]);

    // 3: merged; the hint shows the first lock for sale. 4: bought, and the hint is done.
    script.Drag(260, Middle(free[0]), Middle(free[1]));
    r = game.Play(script, 360);
    hint = HintLine(r.run.out, "exit");
    ASSERT_TRUE(hint.is_object()) << r.run.out;
    EXPECT_EQ(hint["step"], 3);
    EXPECT_EQ(hint["target"], "Lock");
    script.Tap(360, Middle(hint));
    r = game.Play(script, 460);
    EXPECT_TRUE(HintLine(r.run.out, "exit").is_null()) << r.run.out;
    EXPECT_EQ(r.exit.Named("HintText"), nullptr);
    EXPECT_EQ(r.record["hintStep"], 4);

    // Never again after a restart.
    const Game::Result later = game.Continue(60);
    EXPECT_TRUE(HintLine(later.run.out, "start").is_null()) << later.run.out;
    EXPECT_EQ(later.start.Named("HintText"), nullptr);
    EXPECT_EQ(later.record["hintStep"], 4);
}

TEST_F(SettingsAndHintRun, ARecordFromBeforeTheHintWithPlayInItDoesNotShowIt) {
    game.startRecord =
        R"({"money":100,"humanLevel":3,"existCharacterInfos":[{"level":0,"targetSpotID":-1}]})";
    const Game::Result r = game.Play({}, 40);
    EXPECT_TRUE(HintLine(r.run.out, "start").is_null()) << r.run.out;
    EXPECT_EQ(r.record["hintStep"], 4);
}

} // namespace
