// The saved record against a data folder or a stored file it cannot use as it is.
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"
#include "shell/Singleton.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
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

// A test gets its own root folder with data inside it. The store is a local of the test body,
// already destroyed when TearDown runs, so TearDown clears the global pointer without using it.
class SavedRecordStore : public ::testing::Test {
protected:
    fs::path root;
    fs::path data;
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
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
        // The store is set first because LoadSave reads the record through it.
        Singleton::store = &store;
        single.LoadSave();
        single.saveData.money = 999;
        single.Save();
        // Writes land on the store's own writer, so the disk and the log can be judged only after
        // waiting for it.
        store.WaitForWrites();
    }
};

TEST_F(SavedRecordStore, AnUnusableDataFolderIsNamedInOneErrorAndTheGamePlaysWithoutSaving) {
    // Two ways to be unusable: /dev/null exists but is not a directory, and the second path would
    // need a directory below the regular file written here.
    for (const fs::path& folder : {fs::path("/dev/null"), root / "file" / "data"}) {
        SCOPED_TRACE(folder);
        std::ofstream(root / "file") << "x";
        // The capture starts before the store is built, so a line logged while the folder is
        // opened counts towards the single one allowed.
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
    // The file that stood in the way must not have been replaced by a folder.
    EXPECT_EQ(ReadFile(root / "file"), "x");
}

// A player's record with one lock value written as 1 instead of false.
std::string RecordWithOneBadLock() {
    std::string workers;
    // Levels run 0, 1, 2, 0 and so on, ending with 19 % 3 = 1, and a comma goes before each entry
    // but the first.
    for (int i = 0; i < 20; ++i)
        workers +=
            std::string(i ? "," : "") + R"({"level":)" + std::to_string(i % 3) + R"(,"targetSpotID":-1})";
    // The bad value sits in the second lock element, with good ones on both sides, so a repair
    // that gave up at the first fault would lose keys 3 and 4 as well.
    return R"({"level":0,"initialized":true,"money":429000,"humanLevel":40,"incomeLevel":6,"buildingCondition":[],)"
           R"("buildingConditions":{"elements":[]},"existCharacterInfos":[)" +
           workers +
           R"(],"workingSpotLockData":{"elements":[{"key":1,"value":false},{"key":2,"value":1},)"
           R"({"key":3,"value":false},{"key":4,"value":false}]},"buildingLevel":{"elements":[]}})";
}

// Follows one repair from load to the next save: the bad element is dropped, the original text is
// copied aside, and saving stays allowed because that copy exists.
TEST_F(SavedRecordStore, ABadValueCostsThatValueNotTheGameAndTheTextIsKeptAside) {
    const std::string stored = RecordWithOneBadLock();
    std::ofstream(data / "GameSave") << stored;
    PersistentStore store(data);
    Singleton::store = &store;
    Singleton single;
    LogCapture log;
    single.LoadSave();

    EXPECT_FALSE(single.saveBlocked);
    EXPECT_EQ(single.saveData.money, 429000);
    EXPECT_EQ(single.saveData.existCharacterInfos.size(), 20u);
    // Four elements were stored and key 2 is gone, which leaves 3. The 1 is not read as true, nor
    // is key 2 kept with a default.
    EXPECT_EQ(single.saveData.workingSpotLockData.Count(), 3);
    EXPECT_FALSE(single.saveData.workingSpotLockData.ContainsKey(2));
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0].text;
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    // Paths count from 0, so elements/1 is the entry with key 2.
    EXPECT_EQ(line,
              "the saved game (GameSave) had values it cannot use, restored without them: "
              "/workingSpotLockData/elements/1 (/value: expected true or false, found number); its text "
              "is kept as GameSave.unreadable-1");
    EXPECT_EQ(ReadFile(data / "GameSave.unreadable-1"), stored);

    // The repaired record may now replace the old text in GameSave, since the original bytes are
    // in the aside file.
    single.Save();
    store.WaitForWrites();
    EXPECT_EQ(ReadFile(data / "GameSave"), single.saveData.ToJson());
}

// All 100 workers are bad. The warning names indexes 0 to 7, which is 8 repairs, and sums up the
// other 92.
TEST_F(SavedRecordStore, AWarningNamesTheFirstRepairsOfAVeryBadRecord) {
    std::string workers;
    for (int i = 0; i < 100; ++i)
        workers += std::string(i ? "," : "") + R"({"level":"x"})";
    std::ofstream(data / "GameSave") << R"({"money":123,"existCharacterInfos":[)" + workers + "]}";
    PersistentStore store(data);
    Singleton::store = &store;
    Singleton single;
    LogCapture log;
    single.LoadSave();
    EXPECT_EQ(single.saveData.money, 123);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0].text;
    EXPECT_NE(line.find("/existCharacterInfos/7 (/level: expected an integer, found string) and 92 more;"),
              std::string::npos)
        << line;
    // The space after the 8 ends the index, so the search is for entry 8 itself and not for 80 to
    // 89.
    EXPECT_EQ(line.find("/existCharacterInfos/8 "), std::string::npos) << line;
}

TEST_F(SavedRecordStore, ARecordWhoseTextCannotBeKeptAsideIsNeverSavedOver) {
    struct Case {
        const char* what;
        std::string text;
        std::int64_t money; // what this session plays with
    };
    // Both texts are longer than the 512 bytes allowed below, so the copy aside fails. The first
    // has a string that is not closed and gives nothing to restore; the second ends in spaces,
    // which JSON permits, so its money still comes through.
    const Case cases[] = {
        {"not JSON", "{\"money\": \"" + std::string(2000, 'x'), 250},
        {"partly readable", RecordWithOneBadLock() + std::string(2000, ' '), 429000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied per case, so that a record or an aside file of the case before
        // cannot change the result.
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(data / "GameSave") << c.text;
        PersistentStore store(data);
        Singleton single;
        LogCapture log;
        {
            // A full disk: the copy aside cannot be written.
            std::signal(SIGXFSZ, SIG_IGN);
            // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With
            // the signal ignored the write fails with an error instead, which the store can
            // report.
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            // Just the soft limit goes down. The hard limit stays, so an unprivileged process may
            // raise the soft one again afterwards.
            small.rlim_cur = 512;
            ::setrlimit(RLIMIT_FSIZE, &small);
            Singleton::store = &store;
            single.LoadSave();
            ::setrlimit(RLIMIT_FSIZE, &old);
            // The signal gets its default action back after the limit is restored; in the other
            // order a late write could still end the process.
            std::signal(SIGXFSZ, SIG_DFL);
        }
        EXPECT_TRUE(single.saveBlocked);
        EXPECT_EQ(single.saveData.money, c.money);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not be kept aside"));
        // GameSave is the sole copy of the player's text here, so the block set during loading has
        // to outlast the fault that caused it.
        single.Save(); // now there would be room
        EXPECT_EQ(ReadFile(data / "GameSave"), c.text);
    }
}

TEST_F(SavedRecordStore, WithEveryAsideNameTakenTheSearchEndsAndTheRecordIsLeftAlone) {
    std::ofstream(data / "GameSave") << "not JSON";
    // Fills the names 1 to 1000. The search must stop there: 1001 is not created, the text stays
    // where it is and saving is blocked.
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
    // Growing the file adds zero bytes, which gives one byte more than the limit without building
    // such a text in memory.
    fs::resize_file(data / "GameSave", PersistentStore::maxValueBytes + 1);
    PersistentStore store(data);
    Singleton single;
    LogCapture log;
    LoadAndSave(store, single);
    EXPECT_FALSE(single.saveBlocked);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "larger than 16 MB"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "kept as GameSave.unreadable-1"));
    // The full size shows that the file was moved whole. That frees the name GameSave, so the save
    // with 999 creates a new record.
    EXPECT_EQ(fs::file_size(data / "GameSave.unreadable-1"), PersistentStore::maxValueBytes + 1);
    EXPECT_NE(ReadFile(data / "GameSave").find("\"money\":999"), std::string::npos);
}

// Saves that fail on the disk itself: play goes on, one line says so, the record on disk stays the
// last one that landed, and the first save after the fault clears lands and says so once.
class FailingSaves : public ::testing::Test {
protected:
    void TearDown() override { Singleton::store = nullptr; }

    // Three saves of a changed record while the fault lasts.
    static void SaveThrice(Singleton& single, platform::PersistentStore& store) {
        // Money changes each time, so each save has something new to write, and the wait lets one
        // attempt fail before the next begins. Callers can count on money being 3 higher
        // afterwards.
        for (int i = 0; i < 3; ++i) {
            ++single.saveData.money;
            single.Save();
            store.WaitForWrites();
        }
        EXPECT_FALSE(store.Save()); // also says what the writer met
    }
    // Finds files left over from unfinished writes by the ".tmp." in their names.
    static std::vector<std::string> Temporaries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp.") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(FailingSaves, AFullDiskKeepsTheLastRecordAndSavingResumesWhenSpaceReturns) {
    support::SmallDisk disk(64 << 10);
    // A machine that cannot provide the small disk skips the test and gives the reason, rather
    // than failing.
    if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
    const fs::path data = disk / "data";
    platform::PersistentStore store(data);
    Singleton::store = &store;
    Singleton single;
    single.LoadSave();
    // One record has to land while there is room, as the text that the failed saves must leave
    // untouched.
    single.Save();
    ASSERT_TRUE(store.Save());
    const std::string landed = ReadFile(data / "GameSave");

    disk.Fill();
    LogCapture log;
    SaveThrice(single, store);
    // Three failed saves and the closing store.Save() share one line, so a lasting fault does not
    // flood the log.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No space left on device"));
    EXPECT_FALSE(single.saveBlocked);
    EXPECT_EQ(ReadFile(data / "GameSave"), landed);
    EXPECT_TRUE(Temporaries(data).empty());

    disk.Unfill();
    log.Clear();
    single.Save();
    EXPECT_TRUE(store.Save());
    // The record that lands holds the three increments made while the disk was full.
    EXPECT_EQ(ReadFile(data / "GameSave"), single.saveData.ToJson());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "works again"));
}

// A folder the game may read but not write: the record is still read and played.
TEST_F(FailingSaves, AReadOnlyDataFolderIsReadAndSavingResumesWhenItIsWritable) {
    // Mode bits do not stop root; a read-only mount does.
    std::optional<support::SmallDisk> disk;
    // One of the two is filled, depending on the user. Both are declared before the store, so the
    // folder is still there when the store is destroyed.
    std::optional<support::TempFolder> plain;
    fs::path data;
    std::function<void(bool)> setReadOnly;
    if (::geteuid() == 0) {
        disk.emplace(64 << 10);
        if (!disk->Problem().empty())
            GTEST_SKIP() << "running as root, so only a read-only mount stops writes: " << disk->Problem();
        data = disk->Path();
        // An ASSERT inside a lambda returns from the lambda alone, and needs it to return void.
        setReadOnly = [&](bool readOnly) { ASSERT_TRUE(disk->SetReadOnly(readOnly)); };
    } else {
        plain.emplace("readonly");
        data = plain->Path();
        // Creating or renaming a file needs write permission on its folder, which 0555 takes away
        // while reading still works.
        setReadOnly = [&](bool readOnly) { ASSERT_EQ(::chmod(data.c_str(), readOnly ? 0555 : 0755), 0); };
    }
    const std::string stored = R"({"initialized":true,"money":4242})";
    // The record has to be written before the folder turns read-only.
    std::ofstream(data / "GameSave") << stored;
    setReadOnly(true);

    LogCapture log;
    platform::PersistentStore store(data);
    Singleton::store = &store;
    Singleton single;
    single.LoadSave();
    EXPECT_EQ(single.saveData.money, 4242);
    EXPECT_FALSE(single.saveBlocked);
    // Being unable to write is no error until something is saved, so loading logs nothing.
    EXPECT_TRUE(log.Lines().empty());

    SaveThrice(single, store);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(data.string()), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(ReadFile(data / "GameSave"), stored);

    setReadOnly(false);
    log.Clear();
    single.Save();
    EXPECT_TRUE(store.Save());
    // 4242 plus the three increments of SaveThrice gives 4245.
    EXPECT_NE(ReadFile(data / "GameSave").find("\"money\":4245"), std::string::npos);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "works again"));
}

} // namespace
