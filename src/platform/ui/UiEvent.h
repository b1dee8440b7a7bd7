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
    // Runs the handlers as they stood when it began, so a handler may add, remove or clear
    // handlers (its own too) while it runs; the change shows from the next Invoke.
    void Invoke() const {
        const auto snapshot = handlers;
        for (const auto& handler : snapshot)
            if (handler) handler();
    }
};

} // namespace platform
