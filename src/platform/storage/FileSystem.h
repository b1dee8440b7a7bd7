#pragma once

#include <filesystem>
#include <sys/types.h>

namespace platform {

// The file operations a store's writes go through, shaped like their POSIX calls: -1 (or a
// negative count) with errno set on failure. The one real instance passes them straight to the
// system; tests derive from it to make chosen calls fail. Called from the store's writer thread.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int MakeFolders(const std::filesystem::path& folder);
    virtual int Open(const std::filesystem::path& path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual int Unlink(const std::filesystem::path& path);

    static FileSystem& Real();
};

} // namespace platform
