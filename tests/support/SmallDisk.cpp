#include "support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace support {

namespace {

std::string Options(std::size_t bytes) {
    return "size=" + std::to_string(bytes);
}

} // namespace

SmallDisk::SmallDisk(std::size_t bytes) : bytes(bytes) {
    if (::geteuid() != 0) {
        problem = "mounting a small tmpfs needs root";
        return;
    }
    // Once per process: later disks share the private namespace.
    static const int unshared = [] {
        if (::unshare(CLONE_NEWNS) != 0) return errno;
        // Mounts made here must not spread back to the rest of the machine.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
        return 0;
    }();
    if (unshared != 0) {
        problem = std::string("no private mount namespace: ") + std::strerror(unshared);
        return;
    }
    if (::mount("tmpfs", mount.Path().c_str(), "tmpfs", 0, Options(bytes).c_str()) != 0)
        problem = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    if (problem.empty()) ::umount2(mount.Path().c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
    const int fd = ::open((mount / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char block[512] = {};
    // Large writes first, then single bytes, until not one more fits.
    for (size_t size : {sizeof block, size_t{1}})
        while (::write(fd, block, size) > 0) {
        }
    ::close(fd);
}

void SmallDisk::Unfill() {
    ::unlink((mount / "filler").c_str());
}

bool SmallDisk::SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", mount.Path().c_str(), "tmpfs", flags, Options(bytes).c_str()) == 0;
}

} // namespace support
