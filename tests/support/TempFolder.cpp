/*
 * The constructor composes a name, clears whatever lies there and creates the folder; the
 * destructor removes it again.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <system_error>
#include <unistd.h>

namespace support {

namespace {

// The running test's name, reduced to characters every file system takes.
std::string TestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    // A parameterized test's name holds '/', which would split the folder name into nested
    // folders: "Sizes/DiskTest" becomes "Sizes_DiskTest".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    return name;
}

} // namespace

TempFolder::TempFolder(const std::string& tag, Where where) {
    static std::atomic<int> made{0};
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    // With the error code, a missing /dev/shm gives false instead of throwing.
    const bool inMemory = where == Where::Memory && std::filesystem::is_directory(memory, ec) &&
                          ::access(memory.c_str(), W_OK) == 0;
    path = (inMemory ? memory : std::filesystem::temp_directory_path()) /
           ("mergewood-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++) + "-" +
            TestName());
    // Must come before create_directories, which accepts an existing folder and would keep its old
    // files.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored; // a destructor must not throw; a leftover folder harms nothing
    std::filesystem::remove_all(path, ignored);
}

} // namespace support
