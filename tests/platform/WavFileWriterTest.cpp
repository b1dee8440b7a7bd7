#include "platform/audio/WavFile.h"

#include "platform/audio/AudioClip.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

// Written in pieces, read back whole: the header's sizes were patched to what was written, and
// samples out of range are clamped, not wrapped.
TEST(WavFileWriter, StreamsPiecesIntoAFileTheClipReaderReadsBack) {
    support::TempFolder dir{"wav"};
    const std::string path = (dir / "out.wav").string();
    WavFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, 2, 22050, error)) << error;
    const std::vector<float> first{0.0f, 0.5f, -0.5f, 1.0f};
    const std::vector<float> second{2.0f, -3.0f};
    ASSERT_TRUE(writer.Write(first.data(), first.size()));
    ASSERT_TRUE(writer.Write(second.data(), second.size()));
    ASSERT_TRUE(writer.Close(error)) << error;

    const std::vector<std::uint8_t> bytes = Bytes(support::ReadWholeFile(path));
    ASSERT_EQ(bytes.size(), 44u + 12u);
    const AudioClip clip = AudioClip::DecodeWav(bytes, "out.wav");
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.frequency, 22050);
    const std::vector<float> expected{0.0f, 0.5f, -0.5f, 1.0f, 1.0f, -1.0f};
    ASSERT_EQ(clip.samples->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR((*clip.samples)[i], expected[i], 1.0f / 32767) << i;
    // The same bytes as the whole-file writer gives for those samples.
    EXPECT_EQ(bytes, Pcm16WavFile(2, 22050, {0, 16384, -16384, 32767, 32767, -32767}));
}

TEST(WavFileWriter, AFileThatCannotBeMadeOrWrittenSaysWhichAndWhy) {
    WavFileWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open("/nonexistent/out.wav", 1, 44100, error));
    EXPECT_NE(error.find("/nonexistent/out.wav: cannot write the sound"), std::string::npos) << error;

    // A full disk shows at the latest when the file is closed.
    ASSERT_TRUE(writer.Open("/dev/full", 1, 44100, error)) << error;
    const std::vector<float> second(44100, 0.25f);
    writer.Write(second.data(), second.size()); // may still sit in the buffer
    error.clear();
    EXPECT_FALSE(writer.Close(error));
    EXPECT_NE(error.find("/dev/full: cannot write the sound"), std::string::npos) << error;
}
