// Replay files the player did not write: devices, pipes, huge files and hostile tokens.
#include "platform/input/ReplaySource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::ReplayError;
using platform::ReplaySource;

namespace {

// Turns the failure into its message so that tests can compare the whole text. A file that loads
// gives an empty string, and other exceptions pass through and fail the test.
std::string LoadError(const std::string& path) {
    try {
        ReplaySource::Load(path);
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "";
}

std::string ParseError(const std::string& text) {
    try {
        ReplaySource::Parse(text, "r.txt");
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "";
}

TEST(ReplayFile, OnlyRegularFilesUpToTheCapAreRead) {
    // mkdtemp writes the real name over the X characters, so it needs a string it may change, and
    // the path is taken only afterwards.
    std::string pattern = (fs::temp_directory_path() / "mergewood-replay-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    std::ofstream(dir / "big") << "0 down 1 2\n";
    // One byte over the cap. The file starts with a valid line, so only its size can be the reason
    // for refusing it.
    fs::resize_file(dir / "big", ReplaySource::maxFileBytes + 1);

    EXPECT_EQ(LoadError((dir / "fifo").string()),
              (dir / "fifo").string() + ": is not a regular file, not a replay file");
    EXPECT_EQ(LoadError((dir / "zero").string()),
              (dir / "zero").string() + ": is not a regular file, not a replay file");
    EXPECT_EQ(LoadError((dir / "big").string()),
              (dir / "big").string() + ": larger than 16 MB, not a replay file");
    fs::remove_all(dir);
}

TEST(ReplayFile, ABadTokenIsQuotedShortAndWithoutRawControlBytes) {
    // Ten million digits stay below the file cap but end in a letter. The message quotes the first
    // 80 characters.
    const std::string huge = ParseError(std::string(10u << 20, '7') + "x down 1 2\n");
    EXPECT_LT(huge.size(), 200u) << huge.substr(0, 300);
    EXPECT_EQ(huge, "r.txt:1: expected a frame number (a whole number from 0), found '" +
                        std::string(80, '7') + "...'");

    // The length is given because the zero byte would otherwise end the string: 8 + 1 + 1 + 4 =
    // 14. The literal is split because the hex escape would take in the following 2 as another
    // digit.
    EXPECT_EQ(ParseError(std::string("0 move 1\0\x1b"
                                     "2 3\n",
                                     14)),
              "r.txt:1: expected a number for x, found '1\\x00\\x1b2'");
}

} // namespace
