#pragma once

#include "support/TempFolder.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace support {

// A tiny file system of its own: a tmpfs of the given size mounted over a temporary folder, in a
// mount namespace private to this process, so nothing outside the test sees it and it goes with
// the process. Needs root (CAP_SYS_ADMIN); elsewhere Problem() says why and the test skips.
// Call before the code under test starts threads: threads started earlier keep the old mounts.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when the disk is mounted.
    const std::string& Problem() const { return problem; }
    const std::filesystem::path& Path() const { return mount.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& inside) const { return mount / inside; }

    // Takes every free byte with one file; Unfill() gives them back.
    void Fill();
    void Unfill();
    // Mounted read-only, which stops root too; false when the remount failed.
    bool SetReadOnly(bool readOnly);

private:
    TempFolder mount{"disk"};
    std::size_t bytes;
    std::string problem;
};

} // namespace support
