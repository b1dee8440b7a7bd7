#include "platform/storage/PersistentStore.h"

#include "platform/log/Log.h"
#include "platform/storage/StoreWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

void Report(const char* what, const std::filesystem::path& path, const char* error) {
    Log::Error(std::string("PersistentStore: ") + what + " " + path.string() + ": " + error);
}

void Report(const char* what, const std::filesystem::path& path, int error) {
    Report(what, path, std::strerror(error));
}

bool SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Temporary files are "." + key file name + ".tmp." + pid + "." + serial (older versions wrote no
// serial); no key file starts with '.'.
struct TemporaryOwner {
    pid_t pid;
    std::optional<unsigned> serial;
};

std::optional<unsigned long> Digits(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoul(text);
}

std::optional<TemporaryOwner> OwnerOfTemporary(const std::string& name) {
    const std::size_t mark = name.rfind(".tmp.");
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) return std::nullopt;
    const std::string tail = name.substr(mark + 5);
    const std::size_t dot = tail.find('.');
    const std::optional<unsigned long> pid = Digits(tail.substr(0, dot));
    if (!pid) return std::nullopt;
    if (dot == std::string::npos) return TemporaryOwner{static_cast<pid_t>(*pid), std::nullopt};
    const std::optional<unsigned long> serial = Digits(tail.substr(dot + 1));
    if (!serial) return std::nullopt;
    return TemporaryOwner{static_cast<pid_t>(*pid), static_cast<unsigned>(*serial)};
}

// The serials of this process's stores that are open: their writers may be mid-commit.
std::mutex liveMutex;
std::set<unsigned> liveSerials;
std::atomic<unsigned> lastSerial{0};

bool IsLiveSerial(unsigned serial) {
    std::lock_guard lock(liveMutex);
    return liveSerials.count(serial) > 0;
}

// The folder locks this process holds, one per folder (by device and inode), shared by its
// stores: a test or a tool may open a second store on the game's folder to look into it.
struct HeldLock {
    std::pair<dev_t, ino_t> folder;
    int fd;
    int users;
    pid_t owner; // a forked child inherits the list, not the right to the lock
};
std::vector<HeldLock> heldLocks; // under liveMutex

std::vector<HeldLock>::iterator FindHeld(const std::pair<dev_t, ino_t>& folder) {
    return std::find_if(heldLocks.begin(), heldLocks.end(), [&](const HeldLock& held) {
        return held.folder == folder && held.owner == ::getpid();
    });
}

} // namespace

PersistentStore::PersistentStore(std::filesystem::path folder, FileSystem& files)
    : folder(std::move(folder)), serial(++lastSerial) {
    {
        std::lock_guard lock(liveMutex);
        liveSerials.insert(serial);
    }
    writer = std::make_unique<StoreWriter>(this->folder, files,
                                           std::to_string(::getpid()) + "." + std::to_string(serial));
    CheckFolder();
    if (folderProblem.empty()) Lock();
    // Only the lock's holder may: another copy's temporaries may be mid-write.
    if (folderProblem.empty()) RemoveStaleTemporaries();
}

PersistentStore::~PersistentStore() {
    // One more try for a write that failed, and the last word of the writer in the log.
    writer->Wait();
    ReportWrites();
    writer.reset();
    Unlock();
    {
        std::lock_guard lock(liveMutex);
        liveSerials.erase(serial);
    }
}

void PersistentStore::Lock() {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    struct stat info {};
    // A folder that cannot be made now has nothing to lock; its first save says why.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
    std::lock_guard guard(liveMutex);
    if (auto held = FindHeld(id); held != heldLocks.end()) {
        ++held->users;
        locked = id;
        return;
    }
    const std::filesystem::path file = folder / lockFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A read-only folder: its lock file if it has one, else the folder itself.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // Any other failure is a file system without locks: it is played unlocked.
        if (error == EWOULDBLOCK) {
            inUseElsewhere = true;
            folderProblem = "in use by another process";
        }
        return;
    }
    heldLocks.push_back({id, fd, 1, ::getpid()});
    locked = id;
}

void PersistentStore::KeepLock() {
    if (!locked) return;
    int fd = -1;
    {
        std::lock_guard guard(liveMutex);
        if (auto held = FindHeld(*locked); held != heldLocks.end()) fd = held->fd;
    }
    struct stat info {};
    // While the lock file has a name, the lock holds; a removed folder took the name with it.
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_nlink > 0) return;
    Log::Warning("PersistentStore: the folder " + folder.string() +
                 " was removed while in use, and all that was saved in it; it is made again, and what "
                 "this game read or saved is written to it again");
    for (const auto& [key, value] : cache)
        if (value) dirty.insert(key);
    Unlock();
    Lock();
}

void PersistentStore::Unlock() {
    if (!locked) return;
    std::lock_guard guard(liveMutex);
    if (auto held = FindHeld(*locked); held != heldLocks.end() && --held->users == 0) {
        ::close(held->fd); // drops the lock
        heldLocks.erase(held);
    }
    locked.reset();
}

void PersistentStore::CheckFolder() {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        // A folder not made yet is fine: the first save creates it.
        if (errno != ENOENT) folderProblem = std::strerror(errno);
        return;
    }
    // Without write permission the files can still be read; the writes fail and say so.
    if (!S_ISDIR(info.st_mode))
        folderProblem = "not a folder";
    else if (::access(folder.c_str(), X_OK) != 0)
        folderProblem = std::strerror(errno);
}

void PersistentStore::RemoveStaleTemporaries() const {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<TemporaryOwner> owner = OwnerOfTemporary(entry->d_name);
        if (!owner) continue;
        if (owner->pid == ::getpid()) {
            // Another open store of this process may be writing it; one of an earlier process
            // that had this pid is stale.
            if (owner->serial && IsLiveSerial(*owner->serial)) continue;
        } else if (::kill(owner->pid, 0) == 0 || errno == EPERM) {
            continue; // a live process: maybe a save in progress (another copy of the game)
        }
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::filesystem::path PersistentStore::DefaultFolder() {
    // The XDG base directory rules say to ignore a relative (or empty) XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "mergewood";
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "mergewood";
    return std::filesystem::path(".") / "mergewood-data";
}

std::string PersistentStore::FileNameForKey(const std::string& key) {
    if (key.empty()) return "%";
    static const char hex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(key.size());
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || (c == '.' && i > 0);
        if (plain) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 0xF];
        }
    }
    return name;
}

const std::optional<std::string>& PersistentStore::Load(const std::string& key) const {
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<std::string>& entry = cache[key];
    if (!folderProblem.empty()) return entry;
    std::filesystem::path path = folder / FileNameForKey(key);
    // Non-blocking, so a FIFO in the key's place cannot stall the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is simply no key; anything else is worth a line, but still no key.
        if (errno != ENOENT) {
            Report("cannot open", path, errno);
            unreadable.insert(key);
        }
        return entry;
    }
    auto refuse = [&](const char* why) -> const std::optional<std::string>& {
        Report("cannot read", path, why);
        unreadable.insert(key);
        ::close(fd);
        return entry;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return refuse("not a regular file");
    static const std::string tooLarge = "larger than " + std::to_string(maxValueBytes >> 20) + " MB";
    if (static_cast<std::uint64_t>(info.st_size) > maxValueBytes) return refuse(tooLarge.c_str());
    std::string bytes;
    char buffer[8192];
    for (;;) {
        // The size may have grown since fstat.
        if (bytes.size() > maxValueBytes) return refuse(tooLarge.c_str());
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(std::strerror(errno));
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    entry = std::move(bytes);
    return entry;
}

bool PersistentStore::Has(const std::string& key) const {
    return Load(key).has_value();
}

std::optional<std::string> PersistentStore::Get(const std::string& key) const {
    return Load(key);
}

bool PersistentStore::IsUnreadable(const std::string& key) const {
    Load(key);
    return unreadable.count(key) > 0;
}

bool PersistentStore::Rename(const std::string& from, const std::string& to) {
    if (!folderProblem.empty()) return false;
    writer->Wait();
    ReportWrites();
    if (Has(to) || IsUnreadable(to)) return false;
    const std::filesystem::path source = folder / FileNameForKey(from);
    const std::filesystem::path target = folder / FileNameForKey(to);
    if (::rename(source.c_str(), target.c_str()) != 0) {
        Report("cannot rename", source, errno);
        return false;
    }
    SyncFolder(folder);
    // Both names are read afresh next time.
    cache.erase(from);
    cache.erase(to);
    unreadable.erase(from);
    dirty.erase(from);
    return true;
}

void PersistentStore::Set(const std::string& key, std::string value) {
    cache[key] = std::move(value);
    dirty.insert(key);
}

bool PersistentStore::HandChanges() {
    if (!dirty.empty() && folderProblem.empty()) KeepLock();
    if (!folderProblem.empty()) {
        if (dirty.empty()) return true;
        if (!folderProblemSaid) Report("cannot use folder", folder, folderProblem.c_str());
        folderProblemSaid = true;
        return false;
    }
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(dirty.size());
    for (const std::string& key : dirty)
        values.emplace_back(FileNameForKey(key), *cache.at(key));
    dirty.clear();
    writer->Hand(std::move(values));
    return true;
}

void PersistentStore::ReportWrites() {
    for (const StoreWriter::Message& message : writer->TakeMessages())
        Log::Write(message.level, message.text);
}

bool PersistentStore::Save() {
    if (!HandChanges()) return false;
    const bool ok = writer->Wait();
    ReportWrites();
    return ok;
}

void PersistentStore::SaveInBackground() {
    if (HandChanges()) ReportWrites();
}

bool PersistentStore::WaitForWrites() {
    return writer->Wait();
}

} // namespace platform
