/*
 * Makes outside text fit for error messages: one function escapes and shortens a quoted value, the
 * other strips the JSON parser's tag.
 */
#include "platform/assets/ContentError.h"

namespace platform {

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    // The limit is checked before each byte, so an escape may overshoot it: at 79 of 80 bytes, a
    // NUL adds four and ends at 83.
    for (; i < text.size() && out.size() < maxBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i == text.size()) return out;
    // Back to the start of the character the cut fell in (continuation bytes are 10xxxxxx).
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80)
        out.pop_back();
    // The lead byte goes too, even if its character was complete, so no partial sequence stays
    // before the dots.
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
    return out + "...";
}

std::string WithoutJsonExceptionTag(std::string message) {
    if (message.rfind("[json.exception", 0) == 0)
        if (const std::size_t close = message.find("] "); close != std::string::npos)
            return message.substr(close + 2);
    return message;
}

} // namespace platform
