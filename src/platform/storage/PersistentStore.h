#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform {

// The persistent key-value string store: one file per key inside one folder.
// Set() changes memory only; Save() writes every changed key atomically (temporary file, fsync,
// rename, fsync of the folder), so a crash mid-save leaves the old or the new value, never a torn one.
class PersistentStore {
public:
    // Nothing larger is read back: a value that big is not one this store wrote, and reading
    // it (or /dev/zero under a key's name) would exhaust memory.
    static constexpr std::size_t maxValueBytes = 16u << 20;

    // The folder is created (with parents) by the first Save() that has something to write.
    // Opening checks that the folder can be used and removes the temporary files of saves that
    // were killed mid-write (touches the disk).
    explicit PersistentStore(std::filesystem::path folder);

    // Empty when the folder can be used (or does not exist yet); otherwise why not, e.g. a
    // regular file in its place or a folder without search permission. Such a store reads
    // nothing and its saves fail.
    const std::string& FolderProblem() const { return folderProblem; }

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
    // Writes the changed keys to disk now; false (and an error in the log) when a write failed,
    // in which case that key's previous file is left as it was and the key stays changed, so a
    // later Save() tries again.
    bool Save();

    // A key whose file is there but could not be read (an I/O error, a directory or a FIFO in
    // its place, more than maxValueBytes): not the same as a missing key, and never to be
    // overwritten unawares.
    bool IsUnreadable(const std::string& key) const;
    // Gives a key's file another key's name without reading it; false when the other key
    // already exists or the rename failed (an error in the log).
    bool Rename(const std::string& from, const std::string& to);

    const std::filesystem::path& Folder() const { return folder; }

private:
    const std::optional<std::string>& Load(const std::string& key) const;
    bool WriteFile(const std::string& key, const std::string& value);

    void CheckFolder();
    void RemoveStaleTemporaries() const;

    std::filesystem::path folder;
    std::string folderProblem;
    // Every key looked at so far; nullopt = no such key on disk.
    mutable std::map<std::string, std::optional<std::string>> cache;
    // Keys whose file exists but could not be read.
    mutable std::set<std::string> unreadable;
    // Keys Set() since their last successful write.
    std::set<std::string> dirty;
};

} // namespace platform
