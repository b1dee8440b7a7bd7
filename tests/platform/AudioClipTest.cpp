/*
 * Checks WAV decoding, the loading of WAV files as assets, and how long an AudioSource counts as
 * playing. The decoding tests build file images in memory with WavFile and pass them straight to
 * DecodeWav; the asset test writes files to a temporary directory and loads them through
 * AssetDatabase. The source test sets the static Time by hand and resets it before and after.
 */
#include "platform/audio/AudioClip.h"
#include "platform/EngineTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/ContentError.h"
#include "platform/audio/AudioSource.h"
#include "platform/time/Time.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform;
using support::WavFile;

namespace {

// Copies the floats in the host's byte order, which matches the little-endian WAV format on a
// little-endian machine.
std::vector<std::uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

} // namespace

TEST(AudioClipWav, DecodesIntegerAndFloatSamples) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int channels;
        std::vector<float> samples;
    };
    // 8-bit samples are unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5. Wider ones are
    // signed and little-endian: 0x00, 0x40 is 0x4000, and 16384 / 32768 = 0.5.
    const Case cases[] = {
        {"8-bit", WavFile(1, 1, 8000, 8, {128, 192, 0}), 1, {0.0f, 0.5f, -1.0f}},
        {"16-bit", WavFile(1, 1, 22050, 16, {0x00, 0x40, 0x00, 0xC0}), 1, {0.5f, -0.5f}},
        {"24-bit", WavFile(1, 1, 44100, 24, {0x00, 0x00, 0xC0}), 1, {-0.5f}},
        {"float stereo", WavFile(3, 2, 48000, 32, FloatBytes({0.25f, -0.75f})), 2, {0.25f, -0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AudioClip clip = AudioClip::DecodeWav(c.file, c.what);
        EXPECT_EQ(clip.channels, c.channels);
        // The size counts values over all channels, so the stereo case has two values for one
        // frame.
        ASSERT_EQ(clip.samples->size(), c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR((*clip.samples)[i], c.samples[i], 1e-3f);
    }
    EXPECT_EQ(AudioClip::DecodeWav(WavFile(1, 2, 22050, 16, std::vector<std::uint8_t>(8)), "rate").frequency,
              22050);
}

TEST(AudioClipWav, RefusesWhatItCannotPlayNamingTheSound) {
    std::vector<std::uint8_t> notWav = {'n', 'o', 'p', 'e'};
    // Format tag 2 is ADPCM, a compressed format; the next case is plain PCM but has six channels.
    std::vector<std::uint8_t> adpcm = WavFile(2, 1, 8000, 4, {1, 2});
    std::vector<std::uint8_t> surround = WavFile(1, 6, 8000, 16, std::vector<std::uint8_t>(12));
    std::vector<std::uint8_t> noData = WavFile(1, 1, 8000, 16, {0, 0});
    noData.resize(36); // the data chunk header cut off
    for (std::vector<std::uint8_t>* bytes : {&notWav, &adpcm, &surround, &noData}) {
        try {
            AudioClip::DecodeWav(*bytes, "sounds/pop.wav");
            ADD_FAILURE() << "decoded";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/pop.wav"), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClipWav, ContentRefersToAWavFileAsAClipAsset) {
    RegisterEngineTypes();
    // The process id keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("mergewood_wav_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / "sounds" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("pop.wav", WavFile(1, 1, 8000, 16, {0, 0, 0, 0}));
    write("broken.wav", {'R', 'I', 'F', 'F'});
    {
        // The inner scope destroys the database before its directory is removed.
        AssetDatabase assets(dir);
        auto* clip = dynamic_cast<AudioClip*>(assets.LoadDataAsset("sounds/pop.wav"));
        ASSERT_NE(clip, nullptr);
        // Four bytes of 16-bit mono are two frames.
        EXPECT_EQ(clip->Frames(), 2);
        EXPECT_EQ(clip->assetPath, "sounds/pop.wav");
        EXPECT_EQ(assets.LoadDataAsset("sounds/pop.wav"), clip); // loaded once
        try {
            assets.LoadDataAsset("sounds/broken.wav");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/broken.wav"), std::string::npos) << e.what();
        }
        // A failed load must leave no entry behind that a later load could mistake for a clip.
        EXPECT_FALSE(assets.IsDataAssetCached("sounds/broken.wav"));
        EXPECT_THROW(assets.LoadDataAsset("sounds/missing.wav"), ContentError);
    }
    std::filesystem::remove_all(dir);
}

TEST(AudioSourceTest, IsPlayingUntilItsLongestSoundEndsByTheFrameClock) {
    Time::Reset();
    AudioSource source;
    EXPECT_FALSE(source.IsPlaying());
    // 10 samples at 10 Hz last 1 s. The short clip lasts 0.2 s and, started at 0.5, ends at 0.7.
    const AudioClip longer = AudioClip::Create("long", 1, 10, std::vector<float>(10, 0.0f)); // 1 s
    const AudioClip shorter = AudioClip::Create("short", 1, 10, std::vector<float>(2, 0.0f));
    source.PlayOneShot(longer);
    Time::time = 0.5f;
    source.PlayOneShot(shorter); // ends before the first
    Time::time = 0.9f;
    // At 0.9 the sound started last is already over, so the source must keep the latest end time
    // and not that of the newest sound.
    EXPECT_TRUE(source.IsPlaying());
    Time::time = 1.0f;
    // The end is exclusive: at exactly 1.0 the source has stopped.
    EXPECT_FALSE(source.IsPlaying());
    Time::Reset();
}
