/*
 * Forwards file operations to their POSIX calls, so results and errno reach the caller unchanged;
 * folder creation alone uses the C++ library and translates its error.
 */
#include "platform/storage/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform {

int FileSystem::MakeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) return 0;
    // StoreWriter::Commit reads errno after a -1, so the code from ec is copied there. A folder
    // that already exists is no error.
    errno = ec.value();
    return -1;
}

int FileSystem::Open(const std::filesystem::path& path, int flags, mode_t mode) {
    return ::open(path.c_str(), flags, mode);
}

ssize_t FileSystem::Write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int FileSystem::Sync(int fd) {
    return ::fsync(fd);
}

int FileSystem::Close(int fd) {
    return ::close(fd);
}

int FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileSystem::Unlink(const std::filesystem::path& path) {
    return ::unlink(path.c_str());
}

FileSystem& FileSystem::Real() {
    static FileSystem real;
    return real;
}

} // namespace platform
