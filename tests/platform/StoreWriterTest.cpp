// The store's writer thread: the order in which values reach the disk, waiting for it, and what
// the store does while its writes fail.
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::PersistentStore;
using support::TestFiles;
using Step = TestFiles::Step;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HasTemporaries(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp.") != std::string::npos) return true;
    return false;
}

class StoreWriter : public ::testing::Test {
protected:
    support::TempFolder root{"writer"};
    fs::path folder = root / "data";
    TestFiles files;
    std::unique_ptr<PersistentStore> store = std::make_unique<PersistentStore>(folder, files);

    void SaveLater(const std::string& value) {
        store->Set("GameSave", value);
        store->SaveInBackground();
    }
};

TEST_F(StoreWriter, ABurstCoalescesAndTheNewestValueLandsLast) {
    // The first commit is held mid-write while the game saves fifty more times.
    files.HoldNextWrite();
    SaveLater("v0");
    files.WaitUntilHeld();
    for (int i = 1; i <= 50; ++i)
        SaveLater("v" + std::to_string(i));
    store->Set("Other", "o");
    store->SaveInBackground();
    EXPECT_EQ(store->Get("GameSave"), "v50"); // memory is current at once
    files.Release();
    EXPECT_TRUE(store->WaitForWrites());

    // The held one finishes, then only the newest of the rest: nothing older after it.
    EXPECT_EQ(files.Committed(), (std::vector<std::string>{"v0", "v50", "o"}));
    EXPECT_EQ(ReadFile(folder / "GameSave"), "v50");
    EXPECT_EQ(ReadFile(folder / "Other"), "o");
    EXPECT_FALSE(HasTemporaries(folder));
}

TEST_F(StoreWriter, ClosingTheStoreWaitsForItsWrites) {
    files.SlowSyncs(std::chrono::milliseconds(20));
    for (int i = 1; i <= 5; ++i)
        SaveLater("v" + std::to_string(i));
    store.reset();
    EXPECT_EQ(ReadFile(folder / "GameSave"), "v5");
}

TEST_F(StoreWriter, OpeningTheFolderAgainLeavesAWriteInProgressAlone) {
    files.HoldNextWrite();
    SaveLater("held");
    files.WaitUntilHeld();
    {
        PersistentStore other(folder); // removes stale temporaries, not this one
        EXPECT_TRUE(HasTemporaries(folder));
    }
    files.Release();
    EXPECT_TRUE(store->WaitForWrites());
    EXPECT_EQ(ReadFile(folder / "GameSave"), "held");
}

// Each step of a commit failing: the game's next saves say nothing more, the file keeps the last
// value that landed, and the first save after the fault clears writes the newest value.
TEST_F(StoreWriter, FailingWritesAreSaidOnceKeepTheLastGoodFileAndResumeWhenTheyWorkAgain) {
    struct Case {
        Step step;
        int error;
        bool fileKept; // false where the new file was already in place when the step failed
    };
    const Case cases[] = {
        {Step::MakeFolders, EACCES, true}, {Step::Open, EROFS, true},   {Step::Write, ENOSPC, true},
        {Step::Sync, EIO, true},           {Step::Close, EDQUOT, true}, {Step::Rename, ENOSPC, true},
        {Step::SyncFolder, EIO, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string error = std::generic_category().message(c.error);
        SCOPED_TRACE(error);
        const std::string good = "good" + std::to_string(round++);
        SaveLater(good);
        ASSERT_TRUE(store->Save());

        LogCapture log;
        files.Fail(c.step, c.error);
        for (int i = 1; i <= 3; ++i)
            SaveLater(good + "-later" + std::to_string(i));
        EXPECT_FALSE(store->Save());
        SaveLater(good + "-newest");
        EXPECT_FALSE(store->Save());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(error), std::string::npos) << log.Lines()[0].text;
        if (c.fileKept) {
            EXPECT_EQ(ReadFile(folder / "GameSave"), good);
            EXPECT_NE(log.Lines()[0].text.find("the value saved before is still in place"), std::string::npos)
                << log.Lines()[0].text;
        }
        EXPECT_FALSE(HasTemporaries(folder));

        files.Fail(Step::None, 0);
        log.Clear();
        const size_t before = files.Committed().size();
        EXPECT_TRUE(store->Save()); // nothing new: the failed value is tried again
        EXPECT_EQ(ReadFile(folder / "GameSave"), good + "-newest");
        const std::vector<std::string> committed = files.Committed();
        if (c.fileKept) { // and nothing older after it
            EXPECT_EQ(
                std::vector<std::string>(committed.begin() + static_cast<long>(before), committed.end()),
                std::vector<std::string>{good + "-newest"});
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
        EXPECT_NE(log.Lines()[0].text.find("works again"), std::string::npos);
    }
}

TEST_F(StoreWriter, AFailureSeenOnlyInTheBackgroundIsSaidAtTheNextSave) {
    files.Fail(Step::Write, ENOSPC);
    LogCapture log;
    SaveLater("a");
    const size_t said = log.Lines().size(); // 1 if the writer was quicker than the hand-over
    EXPECT_FALSE(store->WaitForWrites());   // from any thread: says nothing itself
    EXPECT_EQ(log.Lines().size(), said);
    SaveLater("b");
    EXPECT_EQ(log.Find(LogLevel::Error, "No space left on device").size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nothing is saved under that name yet"));
    EXPECT_FALSE(fs::exists(folder / "GameSave"));
}

// The folder deleted while the game runs takes everything saved with it: the store says so, makes
// it again with what it knows and locks the new one; a folder that cannot come back is said gone.
TEST_F(StoreWriter, AFolderRemovedMidPlayIsSaidTrulyAndMadeAgain) {
    store->Set("Other", "read or saved earlier");
    SaveLater("first");
    ASSERT_TRUE(store->WaitForWrites());
    fs::remove_all(folder);
    LogCapture log;
    SaveLater("second");
    ASSERT_TRUE(store->Save());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("was removed while in use"), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(ReadFile(folder / "GameSave"), "second");
    EXPECT_EQ(ReadFile(folder / "Other"), "read or saved earlier");
    EXPECT_TRUE(fs::exists(folder / PersistentStore::lockFileName));

    fs::remove_all(folder);
    std::ofstream(folder) << "a file where the folder was";
    log.Clear();
    SaveLater("third");
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the folder is gone, and all that was saved in it"));
    fs::remove(folder);
    EXPECT_TRUE(store->Save()); // tried again, into a folder made anew
    EXPECT_EQ(ReadFile(folder / "GameSave"), "third");
}

} // namespace
