#pragma once

#include <string>

namespace platform {

// A designer-edited data object shipped with the game (one JSON file under assets/).
class DataAsset {
public:
    using ReflectionRoot = DataAsset;

    std::string name;      // file stem, for messages
    std::string assetPath; // path under assets/, as content refers to it

    DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;
    virtual ~DataAsset() = default;
};

} // namespace platform
