#pragma once

#include "platform/storage/FileSystem.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>

namespace platform {

class StoreWriter;

// The persistent key-value string store: one file per key inside one folder.
// Set() changes memory only; the saves hand every changed key to the store's writer thread, which
// commits each atomically (temporary file, fsync, rename, fsync of the folder), so a crash mid-save
// leaves the old or the new value, never a torn one, and never an older value after a newer one.
// A write that fails leaves the key's file as it was; the store says so once (not once per save),
// tries again with each later save, and says once when saving works again.
// Everything but WaitForWrites() belongs to one thread (the game's).
class PersistentStore {
public:
    // Nothing larger is read back: a value that big is not one this store wrote, and reading
    // it (or /dev/zero under a key's name) would exhaust memory.
    static constexpr std::size_t maxValueBytes = 16u << 20;

    // Opening checks that the folder can be used, creates it (with parents), takes its lock and
    // removes the temporary files of saves that were killed mid-write (touches the disk). The
    // writes go through files, which must outlive the store.
    //
    // The lock is an exclusive flock on lockFileName inside the folder (or on the folder itself
    // when it is read-only and has no lock file): two processes never save over each other's
    // game. The system drops it when the process ends, however it ends, so a kill leaves no stale
    // lock. The stores of one process share their folder's lock.
    explicit PersistentStore(std::filesystem::path folder, FileSystem& files = FileSystem::Real());
    // Waits for the writer (touches the disk).
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    // Empty when the folder can be used (or does not exist yet); otherwise why not, e.g. a
    // regular file in its place or a folder without search permission. Such a store reads
    // nothing and its saves fail. A folder that is only read-only is usable: it reads, and its
    // writes fail until it can be written again.
    const std::string& FolderProblem() const { return folderProblem; }
    // Another process holds the folder's lock: this store reads nothing and never writes (its
    // FolderProblem() says so too).
    bool InUseElsewhere() const { return inUseElsewhere; }
    static constexpr const char* lockFileName = ".lock";

    // $XDG_DATA_HOME/mergewood when that is set and absolute, else $HOME/.local/share/mergewood,
    // else ./mergewood-data. (The app's --data-dir bypasses this and goes to the constructor.)
    static std::filesystem::path DefaultFolder();
    // The key with every byte outside A-Za-z0-9._- percent-encoded (%XX, uppercase hex). A leading
    // '.' is encoded too, so "." and ".." name no directory and no key file collides with a
    // temporary (dot) file; the empty key becomes "%", which no other key can produce.
    static std::string FileNameForKey(const std::string& key);

    bool Has(const std::string& key) const;
    std::optional<std::string> Get(const std::string& key) const;
    void Set(const std::string& key, std::string value);
    // Writes the changed keys (and those whose last write failed) to disk and waits for it; false
    // (and, the first time, an error in the log) when a write failed.
    bool Save();
    // Hands the changed keys to the writer and returns at once: a copy of each value, no disk.
    // Logs what the writer had to say since the last call.
    void SaveInBackground();
    // Blocks until every value handed over is on disk or has failed; true when none failed.
    // Safe from any thread (the system's "going to the background" callbacks); logs nothing.
    bool WaitForWrites();

    // A key whose file is there but could not be read (an I/O error, a directory or a FIFO in
    // its place, more than maxValueBytes): not the same as a missing key, and never to be
    // overwritten unawares.
    bool IsUnreadable(const std::string& key) const;
    // Gives a key's file another key's name without reading it; false when the other key
    // already exists or the rename failed (an error in the log). Waits for the writer first.
    bool Rename(const std::string& from, const std::string& to);

    const std::filesystem::path& Folder() const { return folder; }

private:
    const std::optional<std::string>& Load(const std::string& key) const;
    // False when the folder cannot be used (said once).
    bool HandChanges();
    void ReportWrites();

    void CheckFolder();
    void Lock();
    // When the folder was removed under the running game (its lock file went with it): says so,
    // makes it again with everything this store knows and takes the new folder's lock; when
    // another process took that first, the folder cannot be used any more.
    void KeepLock();
    void Unlock();
    void RemoveStaleTemporaries() const;

    std::filesystem::path folder;
    std::string folderProblem;
    bool folderProblemSaid = false;
    bool inUseElsewhere = false;
    // The folder's identity while this store shares the process's lock on it.
    std::optional<std::pair<dev_t, ino_t>> locked;
    // This store's number in the process: its temporary files carry it, with the process id.
    unsigned serial;
    std::unique_ptr<StoreWriter> writer;
    // Every key looked at so far; nullopt = no such key on disk.
    mutable std::map<std::string, std::optional<std::string>> cache;
    // Keys whose file exists but could not be read.
    mutable std::set<std::string> unreadable;
    // Keys Set() since their last successful write.
    std::set<std::string> dirty;
};

} // namespace platform
