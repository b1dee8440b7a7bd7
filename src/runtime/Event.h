#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tamsel {

// A multicast event: handlers run in subscription order, synchronously, with the same arguments.
// A handler may subscribe further handlers while the event runs; they run from the next raise on.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class F>
    Event& operator+=(F&& handler) {
        handlers.push_back(std::make_unique<Handler>(std::forward<F>(handler)));
        return *this;
    }

    // Nothing happens without handlers. An exception stops the remaining handlers of this raise.
    void Invoke(Args... args) const {
        // Handlers sit behind pointers so a subscription during the raise moves none of them.
        const size_t count = handlers.size();
        for (size_t i = 0; i < count; ++i)
            (*handlers[i])(args...);
    }

    bool HasHandlers() const { return !handlers.empty(); }

private:
    std::vector<std::unique_ptr<Handler>> handlers;
};

} // namespace Tamsel
