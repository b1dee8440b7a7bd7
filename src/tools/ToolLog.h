#pragma once

#include <functional>
#include <string_view>

// Warnings of the developer tools. They go to the sink when one is set (the engine log, or a
// test's capture) and are dropped otherwise.
class ToolLog {
public:
    static inline std::function<void(std::string_view)> sink;

    static void Warning(std::string_view message) {
        if (sink) sink(message);
    }
};
