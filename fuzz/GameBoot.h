#pragma once

#include <filesystem>
#include <string>

namespace fuzz {

// A scratch copy of the shipped content, once per process: every file links to the original
// except the one given, which the caller writes. Fuzzed files go there, never into assets/.
class ScratchContent {
public:
    // `replaced` is a path under assets/ (e.g. "levels/Level1.json").
    explicit ScratchContent(const std::string& replaced);
    ~ScratchContent();

    const std::filesystem::path& Folder() const { return folder; }
    const std::filesystem::path& DataFolder() const { return dataFolder; }
    void Write(const std::string& path, const void* data, std::size_t size) const;

private:
    std::filesystem::path root, folder, dataFolder;
};

// Starts GameScene from the content folder with the data folder as the saved game, as the program
// does, and runs a short while into play. Errors are logged and end the run, as in the program.
void BootGame(const std::filesystem::path& content, const std::filesystem::path& data);

} // namespace fuzz
