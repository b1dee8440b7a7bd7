// The game's sound in whole headless runs: --audio-out holds what the mixer played, frame by frame
// of play, so a merge and a purchase can be heard where they happen, and a muted game is silent.
#include "GamePlay.h"
#include "support/TempFolder.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace play;

constexpr int samplesPerFrame = 44100 / 60;

// The loudest sample of frames [from, to) of play.
float Peak(const platform::AudioClip& sound, long from, long to) {
    const std::vector<float>& s = *sound.samples;
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(from * samplesPerFrame);
         i < std::min(s.size(), static_cast<size_t>(to * samplesPerFrame)); ++i)
        peak = std::max(peak, std::abs(s[i]));
    return peak;
}

class SoundRun : public ::testing::Test {
protected:
    support::TempFolder dir{"sound"};
    Game game{dir.Path()};

    Json record; // the saved record after the last Heard

    // A fresh run of the script with the extra flags, writing its sound; the sound as read back.
    platform::AudioClip Heard(const Script& script, long frames, const std::string& flags) {
        const fs::path replay = dir / "sound-script.txt", wav = dir / "sound.wav";
        std::ofstream(replay) << script.Text();
        fs::remove_all(game.DataFolder());
        fs::create_directories(game.DataFolder());
        std::ofstream(game.DataFolder() / "GameSave") << game.startRecord;
        const ProgramRun run =
            RunProgram(game.Arguments(replay, frames) + " --audio-out " + wav.string() + flags);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        record = Json::parse(ReadText(game.DataFolder() / "GameSave"), nullptr, false);
        const std::string bytes = ReadText(wav);
        return platform::AudioClip::DecodeWav({bytes.begin(), bytes.end()}, wav.string());
    }
};

TEST_F(SoundRun, AMergeAndAPurchaseAreHeardWhenTheyHappenAndAMutedGameIsSilent) {
    game.startRecord = R"({"money":1000})";
    const Pixel add = Middle(*game.Play({}, 40).start.Named("AddWorkerButton"));
    Script two;
    two.Tap(0, add).Tap(20, add);
    const Game::Result bought = game.Play(two, 200);
    ASSERT_EQ(bought.exit.characters.size(), 2u) << bought.run.out;

    // The second worker taken at 100 and let go on the first at 110: they merge there. At 150 a
    // third is bought. Before each, the workers have long landed and nothing sounds.
    Script script = two;
    script.Drag(100, Middle(bought.exit.characters[1]), Middle(bought.exit.characters[0])).Tap(150, add);
    const platform::AudioClip sound = Heard(script, 260, "");
    EXPECT_EQ(SavedWorkers(record), (std::vector<std::pair<int, int>>{{1, -1}, {0, -1}})) << record.dump();
    EXPECT_EQ(sound.frequency, 44100);
    EXPECT_GE(sound.Frames(), 200 * samplesPerFrame);

    EXPECT_EQ(Peak(sound, 80, 100), 0.0f);
    EXPECT_GT(Peak(sound, 100, 103), 0.02f); // the pick-up
    EXPECT_EQ(Peak(sound, 106, 110), 0.0f);
    EXPECT_GT(Peak(sound, 110, 114), 0.02f); // the merge
    EXPECT_EQ(Peak(sound, 140, 150), 0.0f);
    EXPECT_GT(Peak(sound, 150, 153), 0.02f); // the purchase

    // The same game muted: as long, and not a sample above zero.
    const platform::AudioClip muted = Heard(script, 260, " --mute");
    EXPECT_EQ(muted.Frames(), sound.Frames());
    EXPECT_EQ(Peak(muted, 0, muted.Frames() / samplesPerFrame + 1), 0.0f);
}

} // namespace
