#pragma once

#include "platform/storage/FileSystem.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace support {

// The real file system with a hand on it: a chosen step of every commit fails with a chosen error,
// each file flush can be slowed, the next write can be held until released, and every value that
// reached its file by a rename is noted in order. Safe to drive from the test while the store's
// writer thread uses it.
class TestFiles : public platform::FileSystem {
public:
    enum class Step { None, MakeFolders, Open, Write, Sync, Close, Rename, SyncFolder };

    // Until called again with Step::None.
    void Fail(Step step, int error);
    // Every flush of a file waits this long first: a writer that is slow, as on a phone's disk.
    void SlowSyncs(std::chrono::milliseconds delay);
    // The next Write blocks until Release(); WaitUntilHeld() returns once it has blocked.
    void HoldNextWrite();
    void WaitUntilHeld();
    void Release();
    // The values that landed by rename, in the order they landed.
    std::vector<std::string> Committed();

    int MakeFolders(const std::filesystem::path& folder) override;
    int Open(const std::filesystem::path& path, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void* data, size_t size) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;

private:
    bool Failing(Step step); // sets errno when it is

    std::mutex mutex;
    std::condition_variable changed;
    Step failStep = Step::None;
    int failError = 0;
    std::chrono::milliseconds syncDelay{0};
    enum class HoldState { None, Armed, Holding } hold = HoldState::None;
    std::map<int, std::string> pathOfFd;
    std::map<int, bool> fdIsFolder;
    std::map<std::string, std::string> written; // by path
    std::vector<std::string> committed;
};

} // namespace support
