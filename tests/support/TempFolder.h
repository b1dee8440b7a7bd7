#pragma once

#include <filesystem>
#include <string>

namespace support {

// A fresh, empty folder of its own under the system's temporary folder, removed with everything in
// it when the helper goes. Unique per process, test and instance, so parallel runs never share one.
// Making and dropping one touch the disk; a folder left behind by a crash is removed when its name
// comes round again.
class TempFolder {
public:
    enum class Where { Temporary, Memory };
    // Memory: in /dev/shm where there is one, for runs that save often (a synced write there costs
    // nothing; on a busy disk whole seconds). Otherwise as Temporary.
    explicit TempFolder(const std::string& tag = "test", Where where = Where::Temporary);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& inside) const { return path / inside; }

private:
    std::filesystem::path path;
};

} // namespace support
