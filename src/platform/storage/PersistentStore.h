#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

// The persistent key-value string store: one file per key inside one folder.
// Set() changes memory only; Save() writes every changed key atomically.
class PersistentStore {
public:
    explicit PersistentStore(std::filesystem::path folder);

    // --data-dir when given, else $XDG_DATA_HOME/mergewood, else ~/.local/share/mergewood.
    static std::filesystem::path DefaultFolder();
    // The key with every character outside A-Za-z0-9._- percent-encoded.
    static std::string FileNameForKey(const std::string& key);

    bool Has(const std::string& key) const;
    std::optional<std::string> Get(const std::string& key) const;
    void Set(const std::string& key, std::string value);
    // Writes the changed keys to disk now; false (and a line on stderr) when a write failed,
    // in which case that key's previous file is left as it was.
    bool Save();

    const std::filesystem::path& Folder() const { return folder; }

private:
    std::filesystem::path folder;
    mutable std::map<std::string, std::optional<std::string>> cache;
    std::map<std::string, std::string> dirty;
};

} // namespace platform
