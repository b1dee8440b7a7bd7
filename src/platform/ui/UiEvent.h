#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A list of callbacks run in the order they were added (a button's press or release).
// Runtime wiring only: templates copies start with no handlers.
class UiEvent {
public:
    std::vector<std::function<void()>> handlers;

    UiEvent& operator+=(std::function<void()> handler) {
        handlers.push_back(std::move(handler));
        return *this;
    }
    bool HasHandlers() const { return !handlers.empty(); }
    // Handlers added while it runs wait for the next Invoke.
    void Invoke() const {
        const size_t count = handlers.size();
        for (size_t i = 0; i < count; ++i)
            if (handlers[i]) handlers[i]();
    }
};

} // namespace platform
