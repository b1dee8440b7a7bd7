// Whole runs of the built program given input it cannot use: each ends, says why in one line and
// exits as documented.
#include "support/ProgramRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out; // stdout and stderr
    // Counts line ends, so a last line without one is not counted. A result of 1 is how the tests
    // check that a failure is reported once.
    int Lines() const { return static_cast<int>(std::count(out.begin(), out.end(), '\n')); }
};

// A hang fails the test (exit 124) instead of stalling the suite.
Outcome Play(const std::string& args, const std::string& mode = "--headless") {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's driver leaves leak reports behind at exit (see the screenshot tests).
    const std::string prefix =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 timeout 60";
#else
    // With both display variables removed and the offscreen driver chosen, a run that opens a
    // window works on a machine without a screen.
    const std::string prefix = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout 60";
#endif
    // The mode comes first on the command line; an empty mode gives a run with a window.
    const support::ProgramRun run = support::RunProgram(mode + " " + args, prefix);
    return {run.exitCode, run.out};
}

std::string ReadFile(const fs::path& p) {
    return support::ReadWholeFile(p);
}

class BadInputRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("mergewood-bad-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Starts with a space so that it can be appended to other arguments. The folder is only named
    // here, not created.
    std::string DataDir() const { return " --data-dir " + (dir / "data").string(); }
};

TEST_F(BadInputRun, ADataFolderThatCannotBeUsedIsNamedOnceAndTheGamePlaysWithoutSaving) {
    std::ofstream(dir / "file") << "x";
    // Four kinds of unusable path: a device, a regular file, a path below a regular file, and a
    // name of 300 characters where common file systems allow 255 bytes.
    for (const std::string& folder :
         {std::string("/dev/null"), (dir / "file").string(), (dir / "file" / "data").string(),
          (dir / std::string(300, 'n')).string()}) {
        SCOPED_TRACE(folder);
        Outcome r = Play("--frames 60 --data-dir " + folder);
        // Unlike an output file that cannot be written, an unusable data folder does not make the
        // run fail.
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.Lines(), 1) << r.out;
        EXPECT_NE(r.out.find("mergewood: error: the data folder " + folder + " cannot be used"),
                  std::string::npos)
            << r.out;
    }
    // The file standing where the folder should be must keep its contents.
    EXPECT_EQ(ReadFile(dir / "file"), "x");
}

TEST_F(BadInputRun, ARecordingStateDumpOrSoundThatCannotBeWrittenFailsInOneLineAndTheRecordIsStillSaved) {
    struct Case {
        const char* flag;
        const char* message;
    };
    // On Linux /dev/full can be opened but every write to it fails as if the disk were full, so
    // these cases fail while writing. The path under /nonexistent fails already when the file is
    // opened.
    for (const Case& c : {Case{"--record /dev/full", "/dev/full: the recording could not be written"},
                          Case{"--dump-state /dev/full", "/dev/full: cannot write the state dump"},
                          Case{"--dump-state /nonexistent/state.json", "cannot write the state dump"},
                          Case{"--audio-out /dev/full", "/dev/full: cannot write the sound"}}) {
        SCOPED_TRACE(c.flag);
        // Each case starts without a record, so the one found at the end was written by that same
        // run.
        fs::remove_all(dir / "data");
        Outcome r = Play(std::string("--frames 60 ") + c.flag + DataDir());
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(r.Lines(), 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(ReadFile(dir / "data" / "GameSave").find("\"initialized\":true"), std::string::npos);
    }
    // The window's picture: the offscreen driver needs no display.
    Outcome shot = Play("--frames 30 --screenshot /nonexistent/shot.png" + DataDir(), "");
    // This run passes an empty mode, because a screenshot is refused together with --headless.
    EXPECT_EQ(shot.exitCode, 1) << shot.out;
    EXPECT_EQ(std::count(shot.out.begin(), shot.out.end(), '\n'), 1) << shot.out;
    EXPECT_NE(shot.out.find("could not write the screenshot /nonexistent/shot.png"), std::string::npos)
        << shot.out;
}

TEST_F(BadInputRun, APipeInTheRecordsPlaceIsMovedAsideInsteadOfBlockingStartUp) {
    fs::create_directories(dir / "data");
    ASSERT_EQ(::mkfifo((dir / "data" / "GameSave").c_str(), 0600), 0);
    Outcome r = Play("--frames 60" + DataDir());
    // A start-up blocked on the pipe would be stopped by the time limit and show here as exit code
    // 124.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kept as GameSave.unreadable-1"), std::string::npos) << r.out;
    // Reading a pipe still in the record's place would wait for a writer for ever.
    ASSERT_TRUE(fs::is_fifo(dir / "data" / "GameSave.unreadable-1"));
    // An ASSERT, so that the test stops here rather than going on to open the path.
    ASSERT_FALSE(fs::is_fifo(dir / "data" / "GameSave"));
    EXPECT_NE(ReadFile(dir / "data" / "GameSave").find("\"initialized\":true"), std::string::npos);
}

} // namespace
