/*
 * Checks that a key-value store keeps each value in its own file, unchanged across instances, and
 * that a failed save costs no data. Tests share a fixture with a temporary root and a data folder
 * below it; most set values in memory, save, then look at the files directly or through a second
 * store. The failure tests block the write with a directory, a size limit or a plain file, then
 * check the return value, the text on stderr and what is left on disk. The default folder tests
 * change environment variables, which belong to the whole process, so a guard restores them at the
 * end of each scope.
 */
#include "platform/storage/PersistentStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;
using platform::PersistentStore;

namespace {

// A file that cannot be opened reads as an empty string, so only a comparison with non-empty text
// also proves that the file exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are visible to a store
// opened on the next line.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names in the folder other than key files: leftovers of a failed or interrupted write.
std::vector<std::string> TempFiles(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator throws if the folder does not exist, so call this only once a store has made
    // it.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".tmp.") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Sets or unsets an environment variable for one scope, then puts the old value back.
class EnvGuard {
public:
    // The old value is copied before the change because setenv and unsetenv may invalidate the
    // pointer from getenv. A null value unsets the variable, while "" sets it to an empty string.
    EnvGuard(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Nested guards for one variable unwind in reverse order, so the inner one puts back what the
    // outer one had set.
    ~EnvGuard() {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the guard; the callers pass
    // literals.
    const char* name;
    // Empty when the variable was not set at all, which is restored differently from a variable
    // set to "".
    std::optional<std::string> previous;
};

class PersistentStoreTest : public ::testing::Test {
protected:
    // Must stay declared before the folder, whose initializer uses it.
    support::TempFolder root{"store"};
    fs::path folder = root / "data"; // not created: the store makes it on first Save
};

TEST_F(PersistentStoreTest, ANewInstanceReadsWhatTheFirstSaved) {
    {
        // The inner scope closes this store, so the second instance can only get the values from
        // the files.
        PersistentStore store(folder);
        store.Set("GameSave", "{\"money\":12}");
        store.Set("Volume", "0.5");
        ASSERT_TRUE(store.Save());
    }
    PersistentStore again(folder);
    EXPECT_EQ(again.Get("GameSave"), "{\"money\":12}");
    EXPECT_EQ(again.Get("Volume"), "0.5");
    EXPECT_FALSE(again.Has("Missing"));
    EXPECT_EQ(again.Get("Missing"), std::nullopt);
}

TEST_F(PersistentStoreTest, ValuesAreKeptByteForByte) {
    // The length is given because the literal holds a zero byte, where the plain constructor would
    // stop after "a".
    const std::string binary("a\0b\nc\r\n\xff", 8);
    {
        PersistentStore store(folder);
        store.Set("Binary", binary);
        store.Set("Empty", "");
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(ReadFile(folder / "Binary"), binary); // no newline added
    EXPECT_EQ(fs::file_size(folder / "Empty"), 0u);
    PersistentStore again(folder);
    EXPECT_EQ(again.Get("Binary"), binary);
    EXPECT_TRUE(again.Has("Empty")); // an empty value is still a key
    EXPECT_EQ(again.Get("Empty"), "");
}

TEST_F(PersistentStoreTest, SetWithoutSaveDoesNotTouchDisk) {
    PersistentStore store(folder / "nested" / "deeper");
    store.Set("GameSave", "new");
    EXPECT_EQ(store.Get("GameSave"), "new");
    EXPECT_FALSE(fs::exists(folder / "nested" / "deeper" / "GameSave")); // the folder is, with its lock

    // With a saved file already there: memory changes, the file does not.
    fs::create_directories(folder);
    WriteFile(folder / "GameSave", "old");
    PersistentStore other(folder);
    other.Set("GameSave", "new");
    other.Set("Other", "x");
    EXPECT_EQ(ReadFile(folder / "GameSave"), "old");
    EXPECT_FALSE(fs::exists(folder / "Other"));

    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(folder / "nested" / "deeper" / "GameSave"), "new");
}

TEST_F(PersistentStoreTest, HasAndGetAfterSave) {
    PersistentStore store(folder);
    EXPECT_FALSE(store.Has("GameSave"));
    store.Set("GameSave", "1");
    EXPECT_TRUE(store.Has("GameSave"));
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.Has("GameSave"));
    EXPECT_EQ(store.Get("GameSave"), "1");
    EXPECT_TRUE(fs::is_regular_file(folder / "GameSave"));
    EXPECT_TRUE(TempFiles(folder).empty());
    EXPECT_TRUE(store.Save()); // nothing changed: nothing to do
}

TEST_F(PersistentStoreTest, KeyEncoding) {
    // Bytes outside letters, digits, "_", "-" and "." become "%" and two hex digits, as "/" (0x2F)
    // becomes "%2F". A dot is encoded only in first place, so ".." gives "%2E.", which is no
    // longer the parent folder. The empty key gets a lone "%", which cannot clash with the key "%"
    // because that one is written "%25".
    const std::pair<std::string, std::string> table[] = {
        {"GameSave", "GameSave"},
        {"GameSave.unreadable-1", "GameSave.unreadable-1"},
        {"snake_case-1.2", "snake_case-1.2"},
        {"a/b", "a%2Fb"},
        {"a b%", "a%20b%25"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}, // "été" in UTF-8
        {std::string("\0", 1), "%00"},
        {".", "%2E"},
        {"..", "%2E."},
        {"../up", "%2E.%2Fup"},
        {".hidden", "%2Ehidden"},
        {"", "%"},
    };
    for (const auto& [key, name] : table)
        EXPECT_EQ(PersistentStore::FileNameForKey(key), name) << "key \"" << key << "\"";
}

TEST_F(PersistentStoreTest, AwkwardKeysStayInsideTheFolder) {
    const std::string keys[] = {".", "..", "", "a/b", "../escape", "/abs"};
    {
        PersistentStore store(folder);
        // Each value contains its key, so two keys that ended up in one file would show when read
        // back.
        for (const auto& key : keys)
            store.Set(key, "value of " + key);
        ASSERT_TRUE(store.Save());
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() == PersistentStore::lockFileName) continue;
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        ++files;
    }
    // One file per key: a shared name would lower the count, and a key taken as a path would add a
    // directory.
    EXPECT_EQ(files, std::size(keys));
    // This is where "../escape" would land if it were joined to the folder unencoded.
    EXPECT_FALSE(fs::exists(root / "escape"));
    PersistentStore again(folder);
    for (const auto& key : keys)
        EXPECT_EQ(again.Get(key), "value of " + key);
}

// Read-only folders do not stop root, so these failures come from other means.

TEST_F(PersistentStoreTest, FailedRenameLeavesTheTargetAndNoTempFile) {
    // The key's path is a non-empty directory, so rename() over it fails.
    fs::create_directories(folder / "GameSave");
    WriteFile(folder / "GameSave" / "inside", "keep");
    PersistentStore store(folder);
    store.Set("GameSave", "new");
    store.Set("Other", "fine");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Save());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((folder / "GameSave").string()), std::string::npos) << err;
    // One line for the key that failed and none for the key that was written.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    EXPECT_EQ(ReadFile(folder / "GameSave" / "inside"), "keep");
    EXPECT_TRUE(TempFiles(folder).empty());
    EXPECT_EQ(ReadFile(folder / "Other"), "fine"); // other keys are still written
    // The failure does not roll memory back, so the new value is still there to be retried.
    EXPECT_EQ(store.Get("GameSave"), "new");

    // The key stayed dirty: once the obstacle is gone the next Save writes it.
    fs::remove_all(folder / "GameSave");
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(folder / "GameSave"), "new");
}

TEST_F(PersistentStoreTest, FailedWriteLeavesTheOldFileAsItWas) {
    {
        PersistentStore store(folder);
        store.Set("GameSave", "old");
        ASSERT_TRUE(store.Save());
    }
    // A file size limit holds for root too: write() then fails with EFBIG.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; when it is ignored, write() returns an error
    // that the store can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 512; // room for the stderr capture file, not for the value
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    PersistentStore store(folder);
    store.Set("GameSave", std::string(1000, 'n'));
    ::testing::internal::CaptureStderr();
    // The result is kept and checked later, so that the limit and the signal handler are back in
    // place before any check runs.
    bool saved1 = store.Save();
    std::string err = ::testing::internal::GetCapturedStderr();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved1);
    EXPECT_NE(err.find("GameSave"), std::string::npos) << err;
    EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
    EXPECT_EQ(ReadFile(folder / "GameSave"), "old");
    EXPECT_TRUE(TempFiles(folder).empty());

    EXPECT_TRUE(store.Save()); // retried now that there is room
    EXPECT_EQ(ReadFile(folder / "GameSave"), std::string(1000, 'n'));
}

TEST_F(PersistentStoreTest, FolderThatIsARegularFileFails) {
    WriteFile(root / "blocker", "not a folder");
    PersistentStore store(root / "blocker" / "data");
    store.Set("GameSave", "new");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Save());
    std::string err = ::testing::internal::GetCapturedStderr();
    // The blocker's path is a prefix of the store's folder, so a message naming either of them
    // passes.
    EXPECT_NE(err.find((root / "blocker").string()), std::string::npos) << err;
    EXPECT_EQ(ReadFile(root / "blocker"), "not a folder");
}

TEST(PersistentStoreDefaultFolder, FollowsXdgThenHome) {
    EnvGuard home("HOME", "/home/player");
    {
        // With both variables set, XDG_DATA_HOME wins over HOME.
        EnvGuard xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(PersistentStore::DefaultFolder(), fs::path("/data/xdg/mergewood"));
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(PersistentStore::DefaultFolder(), fs::path("/home/player/.local/share/mergewood"));
    }
    {
        // An empty variable counts as unset, so the path falls back to HOME.
        EnvGuard xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(PersistentStore::DefaultFolder(), fs::path("/home/player/.local/share/mergewood"));
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", "relative/xdg"); // XDG base directory rules ignore it
        EXPECT_EQ(PersistentStore::DefaultFolder(), fs::path("/home/player/.local/share/mergewood"));
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard noHome("HOME", nullptr);
        // With neither variable, the folder is relative to the working directory.
        EXPECT_EQ(PersistentStore::DefaultFolder(), fs::path("./mergewood-data"));
    }
}

} // namespace

TEST_F(PersistentStoreTest, AFileThatCannotBeReadIsNotAMissingKeyAndCanBeMovedAsideUnread) {
    fs::create_directories(folder / "GameSave"); // opens, but reading fails
    WriteFile(folder / "GameSave" / "inside", "keep");
    WriteFile(folder / "Taken", "x");
    PersistentStore store(folder);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Has("GameSave"));
    EXPECT_TRUE(store.IsUnreadable("GameSave"));
    // A key with no file is missing, not unreadable; callers can tell the two cases apart.
    EXPECT_FALSE(store.IsUnreadable("Missing"));
    (void)::testing::internal::GetCapturedStderr();

    // The refused rename must leave both entries alone, which the next rename and the last check
    // rely on.
    EXPECT_FALSE(store.Rename("GameSave", "Taken")); // never over an existing key
    EXPECT_TRUE(store.Rename("GameSave", "GameSave.unreadable-1"));
    // Once moved, the old name is an ordinary missing key: neither unreadable nor present.
    EXPECT_FALSE(store.IsUnreadable("GameSave"));
    EXPECT_FALSE(store.Has("GameSave"));
    EXPECT_EQ(ReadFile(folder / "GameSave.unreadable-1" / "inside"), "keep");
    EXPECT_EQ(ReadFile(folder / "Taken"), "x");
}
