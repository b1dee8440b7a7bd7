#pragma once

#include "platform/log/Log.h"
#include "platform/storage/FileSystem.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// The thread that commits a store's files, so that the disk's flushes never hold up a frame.
// Each commit is atomic: temporary file, flush to disk, rename over the file, flush of the folder.
//
// Invariants, all under one mutex:
// - pending holds at most one value per file, the newest handed over; a newer one replaces it
//   unwritten (bursts coalesce).
// - one thread commits, a batch at a time, each batch taken whole from pending: a value is
//   committed before any value handed over after it, so an older value never lands after a newer.
// - failed holds the value of a file whose last commit failed and that nothing newer has replaced;
//   it is tried again when values are next handed over or waited for, never in a loop of its own.
class StoreWriter {
public:
    struct Message {
        LogLevel level;
        std::string text;
    };

    // tempTag makes this writer's temporary names its own: "." + file + ".tmp." + tempTag.
    StoreWriter(std::filesystem::path folder, FileSystem& files, std::string tempTag);
    // Commits what is still pending, then stops the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Queues the values and returns at once (starts the thread the first time).
    void Hand(std::vector<std::pair<std::string, std::string>> files);
    // Blocks until every value handed over so far is committed or has failed; true when no file's
    // last commit failed. Safe from any thread.
    bool Wait();
    // What the thread has to say, in order: one line when commits start failing, one when they
    // work again. The caller logs them on its own thread.
    std::vector<Message> TakeMessages();

private:
    void Run();
    void RetryFailed();
    // Empty when the value is on disk; else the one line that says what failed.
    std::string Commit(const std::string& file, const std::string& value);
    void Record(const std::string& file, std::string value, const std::string& error);
    // What a failed commit left on disk, as it is now: the folder may have gone with the file.
    std::string LeftOnDisk(const std::string& file) const;

    const std::filesystem::path folder;
    FileSystem& files;
    const std::string tempTag;

    std::mutex mutex;
    std::condition_variable wake; // something to write, or stop
    std::condition_variable idle; // a batch finished
    std::map<std::string, std::string> pending;
    std::map<std::string, std::string> failed;
    std::vector<Message> messages;
    bool busy = false;
    bool failing = false;
    bool stop = false;
    std::thread thread;
};

} // namespace platform
