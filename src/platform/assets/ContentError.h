#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Bad content: names the file, the JSON path inside it and what was expected there.
class ContentError : public std::runtime_error {
public:
    std::string file;
    std::string path;
    std::string expected;

    ContentError(std::string fileName, std::string jsonPath, std::string what)
        : std::runtime_error(fileName + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what),
          file(std::move(fileName)), path(std::move(jsonPath)), expected(std::move(what)) {}
};

} // namespace platform
