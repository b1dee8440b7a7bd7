#include "platform/input/InputRecorder.h"

#include "platform/input/Input.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Shortest text that reads back as the same float, so a replay reproduces positions exactly.
std::string Number(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

InputRecorder::InputRecorder(const std::string& filePath) : path(filePath) {
    file = std::make_unique<std::ofstream>(filePath, std::ios::binary | std::ios::trunc);
    if (!*file) throw std::runtime_error(filePath + ": cannot create the recording: " + std::strerror(errno));
    out = file.get();
    *out << "# mergewood input: <frame> down|move|up <x> <y> (touch 0, pixels, origin bottom left), "
            "<frame> key <name> down|up\n";
}

InputRecorder::InputRecorder(std::ostream& stream) : out(&stream) {}

InputRecorder::~InputRecorder() {
    if (out) out->flush();
}

void InputRecorder::Start() {
    started = true;
    frame = 0;
}

void InputRecorder::RecordFrame() {
    if (!started) return;
    const int touch0 = Input::mouseStandsInForTouch ? InputEvent::mousePointer : 0;
    std::vector<std::string> lines;
    bool lastPointerLineIsMove = false;
    const std::string prefix = std::to_string(frame) + " ";
    for (const InputEvent& e : Input::FrameEvents()) {
        if (!e.IsPointer()) {
            // '#' starts a comment and a line break ends the line, so a key named with one
            // ("#", "keypad #") cannot be written; a line that would not read back is left out.
            if (e.key.find_first_of("#\r\n") != std::string::npos) continue;
            lines.push_back(prefix + "key " + e.key +
                            (e.type == InputEvent::Type::KeyDown ? " down" : " up"));
            continue;
        }
        if (e.pointerId != touch0) continue;
        const char* verb = e.type == InputEvent::Type::PointerDown   ? "down"
                           : e.type == InputEvent::Type::PointerMove ? "move"
                                                                     : "up";
        std::string line = prefix + verb + " " + Number(e.position.x) + " " + Number(e.position.y);
        // Back-to-back moves of the pointer end where the last one does; keep only that one.
        const bool isMove = e.type == InputEvent::Type::PointerMove;
        if (isMove && lastPointerLineIsMove) {
            for (size_t i = lines.size(); i-- > 0;)
                if (lines[i].compare(prefix.size(), 5, "move ") == 0) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        lines.push_back(std::move(line));
        lastPointerLineIsMove = isMove;
    }
    for (auto& l : lines)
        *out << l << '\n';
    // Flushed per frame with input so that a crash keeps what led up to it.
    if (!lines.empty()) out->flush();
    ++frame;
}

void InputRecorder::Finish() {
    if (!out) return;
    out->flush();
    if (!*out)
        throw std::runtime_error((path.empty() ? std::string("recording") : path) +
                                 ": the recording could not be written");
}

} // namespace platform
