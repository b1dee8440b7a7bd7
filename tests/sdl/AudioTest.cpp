/*
 * Follows sound from a WAV file to mixed output. LoadWav turns 16-bit samples into float clips,
 * AudioMixer plays clips as voices and resamples them to the output rate, and AudioSource applies
 * its own volume before handing a clip to the main mixer. A mixer takes voices only between Open
 * and Close. The device test checks that AudioDevice makes those two calls on the main mixer.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/sdl/AudioDevice.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace platform;

TEST(SdlAudio, WavFilesDecodeToFloatClips) {
    const auto mono = support::Pcm16WavFile(1, 22050, {0, 16384, -16384, 32767});
    const AudioClip clip = sdl::AudioDevice::LoadWav(mono.data(), mono.size(), "blip");
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.frequency, 22050);
    ASSERT_EQ(clip.Frames(), 4);
    // 16-bit samples are scaled by about 1/32768, so 16384 becomes 0.5.
    EXPECT_NEAR((*clip.samples)[1], 0.5f, 1e-3);
    EXPECT_NEAR((*clip.samples)[2], -0.5f, 1e-3);

    const auto stereo = support::Pcm16WavFile(2, 44100, {100, -100, 200, -200});
    // Four samples over two channels make two frames.
    EXPECT_EQ(sdl::AudioDevice::LoadWav(stereo.data(), stereo.size(), "pair").Frames(), 2);

    const std::uint8_t junk[] = {'n', 'o', 'p', 'e'};
    EXPECT_THROW(sdl::AudioDevice::LoadWav(junk, sizeof junk, "junk"), std::runtime_error);
    EXPECT_THROW(sdl::AudioDevice::LoadWav("/nonexistent.wav"), std::runtime_error);
}

TEST(SdlAudio, MixerPlaysOneShotsWithVolumeAndResampling) {
    AudioMixer mixer;
    const AudioClip clip = AudioClip::Create("ramp", 1, 22050, {0.0f, 0.4f, 0.8f});
    mixer.Play(clip, 1.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0) << "nothing is kept while no output is open";

    mixer.Open(44100, 2);
    mixer.Play(clip, 0.5f);
    mixer.Play(clip, 0.0f); // silent plays take no voice
    ASSERT_EQ(mixer.ActiveVoices(), 1);
    // The buffer starts at 9 so that the two silent frames at the end prove Mix overwrites it.
    std::vector<float> out(2 * 8, 9.0f);
    mixer.Mix(out.data(), 8);
    // Half the clip's rate: every other output frame lies between two clip frames; mono
    // feeds both channels.
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.4f, 0.0f, 0.0f};
    for (int f = 0; f < 8; ++f) {
        EXPECT_NEAR(out[2 * f], expected[f], 1e-5) << "frame " << f;
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
    }
    EXPECT_EQ(mixer.ActiveVoices(), 0) << "a finished one-shot is dropped";

    // A burst never grows past the voice cap.
    for (int i = 0; i < AudioMixer::maxVoices + 5; ++i)
        mixer.Play(clip, 1.0f);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::maxVoices);
    mixer.Close();
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(SdlAudio, AudioSourcesPlayThroughTheMainMixer) {
    AudioMixer& mixer = AudioMixer::Main();
    mixer.Open(44100, 2);
    AudioClip clip = AudioClip::Create("tick", 2, 44100, {0.5f, -0.5f});
    AudioSource source;
    source.volume = 0.5f;
    source.PlayOneShot(clip, 0.5f);
    float out[2] = {};
    mixer.Mix(out, 1);
    // Sample 0.5 times source volume 0.5 times play volume 0.5.
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[1], -0.125f);

    source.mute = true;
    source.clip = &clip;
    source.Play();
    // The one-frame tick ended in the Mix above, so a voice here could only come from the muted
    // source.
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    mixer.Close();
}

TEST(SdlAudio, DeviceOpensTheMainMixerAndClosesIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        sdl::AudioDevice device;
        unsetenv("SDL_AUDIODRIVER");
        if (!device.IsOpen()) GTEST_SKIP() << "SDL has no dummy audio driver";
        EXPECT_TRUE(AudioMixer::Main().IsOpen());
        EXPECT_GT(AudioMixer::Main().OutputFrequency(), 0);
        EXPECT_EQ(AudioMixer::Main().OutputChannels(), 2);
        // A full second of sound is still playing when the device goes, so zero voices afterwards
        // shows that closing drops them.
        AudioMixer::Main().Play(AudioClip::Create("hum", 1, 44100, std::vector<float>(44100, 0.1f)), 1.0f);
    }
    EXPECT_FALSE(AudioMixer::Main().IsOpen());
    EXPECT_EQ(AudioMixer::Main().ActiveVoices(), 0);
}
