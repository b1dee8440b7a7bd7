#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Outside input quoted in a message: control bytes escaped (\n, \t, \x00 ...) and the text cut
// to about maxBytes with "...", so a hostile value makes neither a huge line nor raw bytes on
// the terminal. A UTF-8 character is never cut in half.
std::string Excerpt(std::string_view text, std::size_t maxBytes = 80);

// An error message of the JSON parser without its "[json.exception.parse_error.101] " tag.
std::string WithoutJsonExceptionTag(std::string message);

} // namespace platform
