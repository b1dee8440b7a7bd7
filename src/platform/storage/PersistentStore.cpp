#include "platform/storage/PersistentStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// stdio rather than std::cerr: a stream that once failed (say a full disk) stays silent for good.
void Report(const char* what, const std::filesystem::path& path, const char* error) {
    std::fprintf(stderr, "PersistentStore: %s %s: %s\n", what, path.c_str(), error);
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

} // namespace

PersistentStore::PersistentStore(std::filesystem::path folder) : folder(std::move(folder)) {}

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
    std::filesystem::path path = folder / FileNameForKey(key);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is simply no key; anything else is worth a line, but still no key.
        if (errno != ENOENT) {
            Report("cannot open", path, errno);
            unreadable.insert(key);
        }
        return entry;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Report("cannot read", path, errno);
            unreadable.insert(key);
            ::close(fd);
            return entry;
        }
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
