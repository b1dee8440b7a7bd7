// What the store does with a folder or key files it cannot use as they are.
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::PersistentStore;

namespace {

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Whether a store opened on the folder in another process finds it in use: its exit code.
bool InUseForAnotherProcess(const fs::path& folder) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(PersistentStore(folder).InUseElsewhere() ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// One game per data folder: the folder is locked while a store of one process has it open, shared
// by that process's stores, and free again once the last of them closes (or the process dies).
TEST_F(StoreFolder, AFolderInUseByAnotherProcessIsNeitherReadNorWritten) {
    const fs::path data = root / "nested" / "data";
    EXPECT_FALSE(InUseForAnotherProcess(data)) << "nothing holds it yet";
    {
        PersistentStore holder(data);
        EXPECT_FALSE(holder.InUseElsewhere());
        EXPECT_TRUE(fs::exists(data / PersistentStore::lockFileName)) << "made and locked at once";
        holder.Set("GameSave", "the holder's");
        ASSERT_TRUE(holder.Save());
        std::ofstream(data / ".GameSave.tmp.1") << "init's: always running";

        PersistentStore looker(data); // a second store of the same process shares the lock
        EXPECT_FALSE(looker.InUseElsewhere());
        EXPECT_EQ(looker.Get("GameSave"), "the holder's");
        EXPECT_TRUE(InUseForAnotherProcess(data));

        // The other process's view, in a child: it reads nothing, writes nothing, removes nothing.
        const pid_t child = ::fork();
        if (child == 0) {
            PersistentStore other(data);
            bool ok = other.InUseElsewhere() && !other.FolderProblem().empty() && !other.Has("GameSave");
            other.Set("GameSave", "the other's");
            ok = ok && !other.Save() && !other.Rename("GameSave", "Aside");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadWhole(data / "GameSave"), "the holder's");
        EXPECT_TRUE(fs::exists(data / ".GameSave.tmp.1"));
    }
    EXPECT_FALSE(InUseForAnotherProcess(data)) << "released with the last store";

    // A process that dies holding it leaves no stale lock. The child says on a pipe once it holds
    // the folder, so a loaded machine cannot make the test look before the lock is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t killed = ::fork();
    if (killed == 0) {
        ::close(ready[0]);
        PersistentStore held(data);
        const char byte = held.InUseElsewhere() ? 'n' : 'y';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool told = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const bool heldThere = InUseForAnotherProcess(data);
    ::kill(killed, SIGKILL); // before any check, so a failure leaves no child behind
    ::waitpid(killed, nullptr, 0);
    ASSERT_TRUE(told && byte == 'y') << "the child took the folder";
    EXPECT_TRUE(heldThere);
    EXPECT_FALSE(InUseForAnotherProcess(data));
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
