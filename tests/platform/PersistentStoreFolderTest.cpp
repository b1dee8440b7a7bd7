// What the store does with a folder or key files it cannot use as they are.
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::PersistentStore;

namespace {

class StoreFolder : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mergewood-folder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        ::chmod(root.c_str(), 0700);
        for (auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_directory()) ::chmod(entry.path().c_str(), 0700);
        fs::remove_all(root);
    }
};

TEST_F(StoreFolder, AFolderThatCannotBeUsedIsSaidOnceAndNothingIsReadOrWritten) {
    std::ofstream(root / "file") << "x";
    struct Case {
        const char* what;
        fs::path folder;
    };
    const Case cases[] = {
        {"a regular file", root / "file"},
        {"a path under a file", root / "file" / "data"},
        {"a device", "/dev/null"},
        {"a name too long", root / std::string(300, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        PersistentStore store(c.folder);
        EXPECT_FALSE(store.FolderProblem().empty());
        EXPECT_TRUE(log.Lines().empty()); // the user of the store decides what to say
        EXPECT_FALSE(store.Has("GameSave"));
        EXPECT_FALSE(store.IsUnreadable("GameSave"));
        store.Set("GameSave", "new");
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(log.Find(LogLevel::Error, c.folder.string()).size(), 1u);
    }
    EXPECT_EQ(std::ifstream(root / "file").rdbuf()->sgetc(), 'x');
    EXPECT_TRUE(PersistentStore(root / "not-yet").FolderProblem().empty()) << "made by the first save";
}

TEST_F(StoreFolder, AFolderWithoutSearchPermissionCannotBeUsed) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::create_directories(root / "data");
    ::chmod((root / "data").c_str(), 0600);
    EXPECT_FALSE(PersistentStore(root / "data").FolderProblem().empty());
}

TEST_F(StoreFolder, OpeningRemovesTemporariesOfSavesThatDiedButNotOfLiveOnes) {
    // A child that has exited names a process that no longer exists.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path data = root / "data";
    fs::create_directories(data);
    const std::string stale = ".GameSave.tmp." + std::to_string(dead);
    const std::string own = ".GameSave.tmp." + std::to_string(::getpid());
    const std::string live = ".GameSave.tmp.1"; // init: always running
    // Names with a store's serial after the pid; no store of this process has this one open.
    const std::string staleSerial = stale + ".2";
    const std::string ownSerial = own + ".999999";
    for (const std::string& name :
         {stale, own, live, staleSerial, ownSerial, std::string("GameSave"), std::string(".other.tmp.x")})
        std::ofstream(data / name) << "partial";

    PersistentStore store(data);
    for (const std::string& name : {stale, own, staleSerial, ownSerial})
        EXPECT_FALSE(fs::exists(data / name)) << name;
    EXPECT_TRUE(fs::exists(data / live));
    EXPECT_TRUE(fs::exists(data / "GameSave"));
    EXPECT_TRUE(fs::exists(data / ".other.tmp.x"));
    EXPECT_EQ(store.Get("GameSave"), "partial");
}

TEST_F(StoreFolder, OnlyRegularFilesUpToTheCapAreRead) {
    const fs::path data = root / "data";
    fs::create_directories(data);
    ASSERT_EQ(::mkfifo((data / "Fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", data / "Zero");
    { std::ofstream big(data / "Big", std::ios::binary); }
    fs::resize_file(data / "Big", PersistentStore::maxValueBytes + 1); // sparse: no real disk use
    { std::ofstream(data / "Full", std::ios::binary) << std::string(100, 'f'); }
    fs::resize_file(data / "Full", PersistentStore::maxValueBytes);

    LogCapture log;
    PersistentStore store(data);
    for (const char* key : {"Fifo", "Zero", "Big"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.Has(key));
        EXPECT_TRUE(store.IsUnreadable(key));
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a regular file"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "larger than 16 MB"));
    EXPECT_EQ(store.Get("Full")->size(), PersistentStore::maxValueBytes);
    // Kept aside unread like any other unreadable value.
    EXPECT_TRUE(store.Rename("Big", "Big.aside"));
    EXPECT_EQ(fs::file_size(data / "Big.aside"), PersistentStore::maxValueBytes + 1);
}

} // namespace
