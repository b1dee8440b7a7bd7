#include "platform/storage/PersistentStore.h"

#include "platform/log/Log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

void Report(const char* what, const std::filesystem::path& path, const char* error) {
    Log::Error(std::string("PersistentStore: ") + what + " " + path.string() + ": " + error);
}

void Report(const char* what, const std::filesystem::path& path, int error) {
    Report(what, path, std::strerror(error));
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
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

// Temporary files are "." + key file name + ".tmp." + pid; no key file starts with '.'.
std::optional<pid_t> TemporaryOwner(const std::string& name) {
    const std::size_t mark = name.rfind(".tmp.");
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) return std::nullopt;
    const std::string digits = name.substr(mark + 5);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(digits));
}

} // namespace

PersistentStore::PersistentStore(std::filesystem::path folder) : folder(std::move(folder)) {
    CheckFolder();
    if (folderProblem.empty()) RemoveStaleTemporaries();
}

void PersistentStore::CheckFolder() {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        // A folder not made yet is fine: the first save creates it.
        if (errno != ENOENT) folderProblem = std::strerror(errno);
        return;
    }
    if (!S_ISDIR(info.st_mode))
        folderProblem = "not a folder";
    else if (::access(folder.c_str(), W_OK | X_OK) != 0)
        folderProblem = std::strerror(errno);
}

void PersistentStore::RemoveStaleTemporaries() const {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<pid_t> owner = TemporaryOwner(entry->d_name);
        // A temporary of a live process may be a save in progress (another copy of the game).
        if (!owner || (*owner != ::getpid() && (::kill(*owner, 0) == 0 || errno == EPERM))) continue;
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

bool PersistentStore::Save() {
    if (dirty.empty()) return true;
    if (!folderProblem.empty()) {
        Report("cannot use folder", folder, folderProblem.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Report("cannot create folder", folder, ec.message().c_str());
        return false;
    }
    bool ok = true;
    for (auto it = dirty.begin(); it != dirty.end();) {
        if (WriteFile(*it, *cache.at(*it))) {
            it = dirty.erase(it);
        } else {
            ok = false;
            ++it;
        }
    }
    return ok;
}

bool PersistentStore::WriteFile(const std::string& key, const std::string& value) {
    const std::string name = FileNameForKey(key);
    const std::filesystem::path target = folder / name;
    // Starts with '.', which no key file does, so it can never clobber another key.
    const std::filesystem::path temp = folder / ("." + name + ".tmp." + std::to_string(::getpid()));

    auto fail = [&](const char* what, const std::filesystem::path& path, int error) {
        ::unlink(temp.c_str());
        Report(what, path, error);
        return false;
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create", temp, errno);
    if (!WriteAll(fd, value) || ::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return fail("cannot write", temp, error);
    }
    // close() can report a delayed write error (NFS and the like).
    if (::close(fd) != 0) return fail("cannot write", temp, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace", target, errno);
    // Makes the rename itself durable. The new file is in place either way; keeping the key
    // dirty just means the next Save() writes it again.
    if (!SyncFolder(folder)) {
        Report("cannot sync folder", folder, errno);
        return false;
    }
    return true;
}

} // namespace platform
