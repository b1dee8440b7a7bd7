#include "platform/log/Log.h"

#include <cstdio>

namespace platform {

namespace {

LogCapture* capture = nullptr;

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "mergewood: error: ";
    case LogLevel::Warning:
        return "mergewood: warning: ";
    case LogLevel::Info:
        break;
    }
    return "mergewood: ";
}

} // namespace

void Log::Write(LogLevel level, std::string_view message) {
    // A run of line breaks inside the message becomes one space; trailing ones go.
    std::string text;
    text.reserve(message.size());
    bool inBreak = false;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            inBreak = true;
            continue;
        }
        if (inBreak && !text.empty()) text += ' ';
        inBreak = false;
        text += c;
    }
    if (capture) {
        capture->lines.push_back({level, std::move(text)});
        return;
    }
    // One write per line, so lines from a crash or another thread are not interleaved mid-line.
    // stdio rather than std::cerr: a stream that once failed (say a full disk) stays silent for good.
    std::string line = Prefix(level) + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

LogCapture::LogCapture() : outer(capture) {
    capture = this;
}

LogCapture::~LogCapture() {
    capture = outer;
}

std::vector<std::string> LogCapture::Find(LogLevel level, std::string_view fragment) const {
    std::vector<std::string> found;
    for (const LogLine& line : lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos) found.push_back(line.text);
    return found;
}

} // namespace platform
