/*
 * Commits values to files on a background thread that the first Hand starts. Values wait in
 * pending, keyed by file name, until Run swaps the whole map out and commits it with the mutex
 * released; Record then files each result under the mutex again. A failed value rests in failed
 * until the next Hand or Wait moves it back to pending. Messages pile up for the owner to collect
 * with TakeMessages, so this thread logs nothing itself.
 */
#include "platform/storage/StoreWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace platform {

namespace {

// strerror's text, without strerror's shared buffer: this runs on the writer thread.
std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

} // namespace

StoreWriter::StoreWriter(std::filesystem::path folder, FileSystem& files, std::string tempTag)
    : folder(std::move(folder)), files(files), tempTag(std::move(tempTag)) {}

// Run returns only once pending is empty, so values already handed over are still committed before
// the join. Values in failed get no further try here; that takes a Wait first.
StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
}

void StoreWriter::Hand(std::vector<std::pair<std::string, std::string>> values) {
    {
        std::lock_guard lock(mutex);
        for (auto& [file, value] : values) {
            failed.erase(file); // superseded
            pending[file] = std::move(value);
        }
        // Comes after the new values are in pending, so an older failed value cannot displace
        // them.
        RetryFailed();
        if (!thread.joinable()) thread = std::thread(&StoreWriter::Run, this);
    }
    wake.notify_one();
}

bool StoreWriter::Wait() {
    std::unique_lock lock(mutex);
    RetryFailed();
    wake.notify_one();
    // An empty pending is not enough: Run empties it before it writes, and busy covers that
    // stretch.
    idle.wait(lock, [this] { return pending.empty() && !busy; });
    return failed.empty();
}

std::vector<StoreWriter::Message> StoreWriter::TakeMessages() {
    std::lock_guard lock(mutex);
    return std::exchange(messages, {});
}

// The caller must hold the mutex.
void StoreWriter::RetryFailed() {
    // emplace keeps a newer pending value.
    for (auto& [file, value] : failed)
        pending.emplace(file, std::move(value));
    failed.clear();
}

void StoreWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stop || !pending.empty(); });
        // Woken with nothing pending means stop is set.
        if (pending.empty()) return;
        std::map<std::string, std::string> batch;
        batch.swap(pending);
        busy = true;
        // Disk work runs unlocked, so Hand can queue newer values without waiting for an fsync.
        lock.unlock();
        std::vector<std::string> errors;
        errors.reserve(batch.size());
        for (const auto& [file, value] : batch)
            errors.push_back(Commit(file, value));
        lock.lock();
        auto error = errors.begin();
        for (auto& [file, value] : batch)
            Record(file, std::move(value), *error++);
        busy = false;
        idle.notify_all();
    }
}

// Runs under the mutex. While failing is set, further errors add no message.
void StoreWriter::Record(const std::string& file, std::string value, const std::string& error) {
    if (!error.empty()) {
        // A newer value handed over meanwhile replaces this one; otherwise it waits for a retry.
        if (!pending.count(file)) failed[file] = std::move(value);
        if (!failing)
            messages.push_back({LogLevel::Error, error + "; " + LeftOnDisk(file) +
                                                     ", and saving is tried again with each save"});
        failing = true;
    } else if (failing && failed.empty()) {
        failing = false;
        messages.push_back(
            {LogLevel::Info, "PersistentStore: saving to " + folder.string() + " works again"});
    }
}

std::string StoreWriter::LeftOnDisk(const std::string& file) const {
    struct stat info {};
    if (::stat((folder / file).c_str(), &info) == 0) return "the value saved before is still in place";
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return "the folder is gone, and all that was saved in it";
    return "nothing is saved under that name yet";
}

// Returns an empty string on success, else the error text. The data is synced before the rename,
// so the target name never points at a half-written file.
std::string StoreWriter::Commit(const std::string& file, const std::string& value) {
    const std::filesystem::path target = folder / file;
    // Starts with '.', which no key file does, so it can never clobber another key.
    const std::filesystem::path temp = folder / ("." + file + ".tmp." + tempTag);
    // The error is passed in as a number because Unlink may change errno.
    auto fail = [&](const char* what, const std::filesystem::path& path, int error) {
        files.Unlink(temp);
        return "PersistentStore: " + std::string(what) + " " + path.string() + ": " + ErrorText(error);
    };
    if (files.MakeFolders(folder) != 0) return fail("cannot create folder", folder, errno);
    const int fd = files.Open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create", temp, errno);
    const char* data = value.data();
    size_t left = value.size();
    while (left > 0) {
        const ssize_t n = files.Write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            files.Close(fd);
            return fail("cannot write", temp, error);
        }
        // A write may be short: if 4 of 10 bytes went out, the next round starts at byte 4 with 6
        // left.
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (files.Sync(fd) != 0) {
        const int error = errno;
        files.Close(fd);
        return fail("cannot write", temp, error);
    }
    // close() can report a delayed write error (NFS and the like).
    if (files.Close(fd) != 0) return fail("cannot write", temp, errno);
    if (files.Rename(temp, target) != 0) return fail("cannot replace", target, errno);
    // Makes the rename itself durable. The new file is in place either way; counting this as a
    // failure just means the file is written again.
    const int dir = files.Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) return fail("cannot sync folder", folder, errno);
    const bool synced = files.Sync(dir) == 0;
    // Saved before Close, which may overwrite errno.
    const int error = errno;
    files.Close(dir);
    if (!synced) return fail("cannot sync folder", folder, error);
    return {};
}

} // namespace platform
