// One game per data folder: a second copy refuses the folder in one line and never writes; the
// lock goes with the process, however it ends.
#include "RunningGame.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The record's inode and change time: every commit renames a new file over it.
std::pair<ino_t, long> Identity(const fs::path& record) {
    struct stat info {};
    ::stat(record.c_str(), &info);
    return {info.st_ino, info.st_ctim.tv_nsec + info.st_ctim.tv_sec * 1'000'000'000L};
}

TEST(DataFolder, ASecondCopyOnTheSameFolderSaysSoOnceAndNeverWrites) {
    support::TempFolder tmp("lock");
    const fs::path data = tmp / "data";
    const std::string dataDir = " --data-dir " + data.string();
    // Without a player the first copy saves only at start-up, so any later write is the second's.
    RunningGame first("--headless --frames 100000000" + dataDir, tmp / "first.log");
    ASSERT_TRUE(WaitForFile(data / "GameSave"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = Identity(data / "GameSave");

    const support::ProgramRun second =
        support::RunProgram("--headless --frames 600 --autoplay greedy" + dataDir);
    EXPECT_EQ(second.exitCode, 4) << second.out;
    EXPECT_EQ(second.out, "mergewood: error: the saved game in " + data.string() +
                              " is in use by another copy of Mergewood\n");
    EXPECT_EQ(Identity(data / "GameSave"), before);

    first.Signal(SIGKILL); // no stale lock after a kill
    first.Wait();
    const support::ProgramRun third = support::RunProgram("--headless --frames 60" + dataDir);
    EXPECT_EQ(third.exitCode, 0) << third.out;
}

} // namespace
