/*
 * Each overridden call first asks Failing() whether to report an injected error, and otherwise
 * passes on to the real file system. Open ties a descriptor to its path, Write gathers the bytes
 * under that path, and Rename copies them to the committed list. One mutex guards this state but
 * is not held during the real calls or the slowed flush.
 */
#include "support/TestFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <thread>

namespace support {

void TestFiles::Fail(Step step, int error) {
    std::lock_guard lock(mutex);
    failStep = step;
    failError = error;
}

void TestFiles::SlowSyncs(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex);
    syncDelay = delay;
}

void TestFiles::HoldNextWrite() {
    std::lock_guard lock(mutex);
    hold = HoldState::Armed;
}

void TestFiles::WaitUntilHeld() {
    std::unique_lock lock(mutex);
    // Returns at once if the write is already blocked, but waits forever if no write comes.
    changed.wait(lock, [this] { return hold == HoldState::Holding; });
}

void TestFiles::Release() {
    std::lock_guard lock(mutex);
    // Also disarms a hold that no write has reached yet.
    hold = HoldState::None;
    changed.notify_all();
}

std::vector<std::string> TestFiles::Committed() {
    std::lock_guard lock(mutex);
    return committed;
}

bool TestFiles::Failing(Step step) {
    std::lock_guard lock(mutex);
    if (failStep != step) return false;
    errno = failError;
    return true;
}

int TestFiles::MakeFolders(const std::filesystem::path& folder) {
    if (Failing(Step::MakeFolders)) return -1;
    return FileSystem::MakeFolders(folder);
}

int TestFiles::Open(const std::filesystem::path& path, int flags, mode_t mode) {
    const bool folder = (flags & O_DIRECTORY) != 0;
    // Folder opens are exempt, so Step::Open hits files only.
    if (!folder && Failing(Step::Open)) return -1;
    const int fd = FileSystem::Open(path, flags, mode);
    if (fd < 0) return fd;
    std::lock_guard lock(mutex);
    pathOfFd[fd] = path.string();
    fdIsFolder[fd] = folder;
    if (!folder) written[path.string()].clear();
    return fd;
}

ssize_t TestFiles::Write(int fd, const void* data, size_t size) {
    {
        std::unique_lock lock(mutex);
        // The hold comes before the failure check, so a test can call Fail(Step::Write) while the
        // write is blocked and have that same write fail.
        if (hold == HoldState::Armed) {
            hold = HoldState::Holding;
            changed.notify_all();
            changed.wait(lock, [this] { return hold == HoldState::None; });
        }
    }
    if (Failing(Step::Write)) return -1;
    const ssize_t n = FileSystem::Write(fd, data, size);
    std::lock_guard lock(mutex);
    // After a short write only the n accepted bytes count.
    if (n > 0) written[pathOfFd[fd]].append(static_cast<const char*>(data), static_cast<size_t>(n));
    return n;
}

int TestFiles::Sync(int fd) {
    bool folder;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex);
        folder = fdIsFolder[fd];
        delay = syncDelay;
    }
    if (Failing(folder ? Step::SyncFolder : Step::Sync)) return -1;
    if (!folder) std::this_thread::sleep_for(delay);
    return FileSystem::Sync(fd);
}

int TestFiles::Close(int fd) {
    bool folder;
    {
        std::lock_guard lock(mutex);
        folder = fdIsFolder[fd];
        // Forgotten before the real close: afterwards another thread's Open may get the same
        // number, and its new entry would be erased.
        pathOfFd.erase(fd);
        fdIsFolder.erase(fd);
    }
    const int result = FileSystem::Close(fd);
    // The descriptor is gone either way, as with a real delayed write error.
    if (!folder && Failing(Step::Close)) return -1;
    return result;
}

int TestFiles::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (Failing(Step::Rename)) return -1;
    const int result = FileSystem::Rename(from, to);
    if (result != 0) return result;
    std::lock_guard lock(mutex);
    committed.push_back(written[from.string()]);
    return result;
}

} // namespace support
