// The saved record against a data folder or a stored file it cannot use as it is.
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"
#include "shell/Singleton.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::PersistentStore;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SavedRecordStore : public ::testing::Test {
protected:
    fs::path root;
    fs::path data;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mergewood-record-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        Singleton::store = nullptr;
        fs::remove_all(root);
    }
    // Loads the record from the folder as start-up does, then saves once as play would.
    void LoadAndSave(PersistentStore& store, Singleton& single) {
        Singleton::store = &store;
        single.LoadSave();
        single.saveData.money = 999;
        single.Save();
    }
};

TEST_F(SavedRecordStore, AnUnusableDataFolderIsNamedInOneErrorAndTheGamePlaysWithoutSaving) {
    for (const fs::path& folder : {fs::path("/dev/null"), root / "file" / "data"}) {
        SCOPED_TRACE(folder);
        std::ofstream(root / "file") << "x";
        LogCapture log;
        PersistentStore store(folder);
        Singleton single;
        LoadAndSave(store, single);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "the data folder " + folder.string() + " cannot be used"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "without saving"));
        EXPECT_TRUE(single.saveBlocked);
        EXPECT_EQ(single.saveData.money, 999); // play goes on in memory
    }
    EXPECT_EQ(ReadFile(root / "file"), "x");
}

TEST_F(SavedRecordStore, ARecordWhoseTextCannotBeKeptAsideIsNeverSavedOver) {
    const std::string unreadable = "{\"money\": \"" + std::string(2000, 'x'); // not JSON
    std::ofstream(data / "GameSave") << unreadable;
    PersistentStore store(data);
    Singleton single;
    LogCapture log;
    {
        // A full disk: the copy aside cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &small);
        Singleton::store = &store;
        single.LoadSave();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_TRUE(single.saveBlocked);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not be kept aside"));
    single.Save(); // now there would be room
    EXPECT_EQ(ReadFile(data / "GameSave"), unreadable);
}

TEST_F(SavedRecordStore, WithEveryAsideNameTakenTheSearchEndsAndTheRecordIsLeftAlone) {
    std::ofstream(data / "GameSave") << "not JSON";
    for (int n = 1; n <= 1000; ++n)
        std::ofstream(data / ("GameSave.unreadable-" + std::to_string(n))) << n;
    PersistentStore store(data);
    Singleton single;
    LogCapture log;
    LoadAndSave(store, single);
    EXPECT_TRUE(single.saveBlocked);
    EXPECT_EQ(ReadFile(data / "GameSave"), "not JSON");
    EXPECT_FALSE(fs::exists(data / "GameSave.unreadable-1001"));
}

TEST_F(SavedRecordStore, AnOversizedRecordIsMovedAsideUnreadAndPlayStartsFresh) {
    { std::ofstream(data / "GameSave") << "{}"; }
    fs::resize_file(data / "GameSave", PersistentStore::maxValueBytes + 1);
    PersistentStore store(data);
    Singleton single;
    LogCapture log;
    LoadAndSave(store, single);
    EXPECT_FALSE(single.saveBlocked);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "larger than 16 MB"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "kept as GameSave.unreadable-1"));
    EXPECT_EQ(fs::file_size(data / "GameSave.unreadable-1"), PersistentStore::maxValueBytes + 1);
    EXPECT_NE(ReadFile(data / "GameSave").find("\"money\":999"), std::string::npos);
}

} // namespace
