#pragma once

#include "platform/assets/DataAsset.h"

#include <memory>
#include <string>

namespace platform {

class AssetDatabase;

// An asynchronous load of a resource by name. It completes at the start of a later frame; taking
// the asset before then completes the load at once. A resource that is missing or cannot be read
// completes with a null asset and says why in error().
class ResourceRequest {
public:
    ResourceRequest() = default;

    bool isDone() const;
    DataAsset* asset();
    const std::string& error() const;
    const std::string& name() const;

private:
    friend class AssetDatabase;
    struct State {
        std::string name;
        AssetDatabase* database = nullptr;
        bool done = false;
        DataAsset* asset = nullptr;
        std::string error;
    };
    // Shared by the caller's handle and the database's queue of pending requests.
    std::shared_ptr<State> state;
};

} // namespace platform
