// Every input the fuzzers ever crashed on, and every seed, goes through the same entry function
// here, built without libFuzzer, so a fixed fault stays fixed.
#include "FuzzEntries.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Target {
    const char* name;
    void (*entry)(const std::uint8_t*, std::size_t);
};

// Names the case in test listings instead of its bytes.
void PrintTo(const Target& target, std::ostream* os) {
    *os << target.name;
}

const Target targets[] = {
    {"save_record", fuzz::SaveRecord},
    {"content", fuzz::Content},
    {"replay", fuzz::Replay},
};

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, EverySeedAndEveryFormerCrashRunsCleanly) {
    const fs::path root = fs::path(MERGEWOOD_FIXTURES) / "fuzz";
    std::vector<fs::path> files = FilesIn(root / GetParam().name);
    const std::vector<fs::path> regressions = FilesIn(root / "regressions" / GetParam().name);
    files.insert(files.end(), regressions.begin(), regressions.end());
    ASSERT_FALSE(files.empty()) << "no seeds for " << GetParam().name;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A fault aborts the process under the sanitizers, or crashes it without them.
        GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
