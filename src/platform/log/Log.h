#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Error, Warning, Info };

// The engine's and the game's messages: one line each (line breaks inside a message become
// spaces), on stderr as "mergewood: error: ...", "mergewood: warning: ..." or "mergewood: ...".
// While a LogCapture is alive the lines go to it instead.
class Log {
public:
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Write(LogLevel level, std::string_view message);
};

struct LogLine {
    LogLevel level;
    std::string text; // without the "mergewood: <level>: " prefix
};

// Collects the log lines written while it lives (for tests) instead of printing them; when
// captures nest, the innermost one collects.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    // The lines at a level holding the fragment.
    std::vector<std::string> Find(LogLevel level, std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const { return !Find(level, fragment).empty(); }
    void Clear() { lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines;
    LogCapture* outer = nullptr;
};

} // namespace platform
