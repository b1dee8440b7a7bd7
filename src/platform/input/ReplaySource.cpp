/*
 * Turns replay text into entries ordered by frame, then hands them to Input::Queue one frame at a
 * time. Load reads the file whole and passes its text to Parse, which throws at the first bad
 * line, so a caller gets a complete replay or none. Start rewinds the frame counter and the cursor
 * into the entries, and FeedFrame moves both forward, relying on the order Parse has checked.
 */
#include "platform/input/ReplaySource.h"

#include "platform/assets/ContentError.h"
#include "platform/input/Input.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

constexpr const char* lineShape = "expected '<frame> down|move|up <x> <y>' or '<frame> key <name> down|up'";

// The returned views point into the caller's text and are valid only as long as it is.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

} // namespace

ReplaySource ReplaySource::Load(const std::string& path) {
    // With an error code, status does not throw; a missing file passes both checks below and is
    // reported when opening fails.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A folder opens as a stream too, and would read as an empty replay; a FIFO would block the
    // start and a device (/dev/zero) would never end.
    if (std::filesystem::is_directory(status)) throw ReplayError(path + ": is a folder, not a replay file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ReplayError(path + ": is not a regular file, not a replay file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError(path + ": cannot open the replay file");
    std::string text;
    char buffer[65536];
    // A short last block makes read fail, yet gcount still tells how many bytes arrived, so they
    // are kept.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxFileBytes)
            throw ReplayError(path + ": larger than " + std::to_string(maxFileBytes >> 20) +
                              " MB, not a replay file");
    }
    if (in.bad()) throw ReplayError(path + ": cannot read the replay file");
    return Parse(text, path);
}

ReplaySource ReplaySource::Parse(std::string_view text, const std::string& fileName) {
    ReplaySource r;
    r.fileName = fileName;
    int lineNo = 0;
    size_t pos = 0;
    // Text ending in a line break gives one last empty line at pos == size, which is skipped; pos
    // then becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto tok = Tokens(line);
        if (tok.empty()) continue;

        auto fail = [&](const std::string& what) -> void {
            throw ReplayError(fileName + ":" + std::to_string(lineNo) + ": " + what);
        };
        const bool pointerLine = tok.size() == 4 && (tok[1] == "down" || tok[1] == "move" || tok[1] == "up");
        const bool keyLine =
            tok.size() >= 4 && tok[1] == "key" && (tok.back() == "down" || tok.back() == "up");
        if (!pointerLine && !keyLine) fail(lineShape);

        Entry e;
        e.line = lineNo;
        // The whole token must be used up: "12x" parses as 12 but stops at the x, so it is
        // refused.
        auto [fp, fec] = std::from_chars(tok[0].data(), tok[0].data() + tok[0].size(), e.frame);
        if (fec != std::errc() || fp != tok[0].data() + tok[0].size() || e.frame < 0)
            fail("expected a frame number (a whole number from 0), found '" + Excerpt(tok[0]) + "'");
        // Equal frames are fine. A smaller one would stall FeedFrame, whose cursor waits for an
        // exact match.
        if (!r.entries.empty() && e.frame < r.entries.back().frame)
            fail("frame " + std::to_string(e.frame) + " comes after frame " +
                 std::to_string(r.entries.back().frame) + "; frames must not decrease");

        if (pointerLine) {
            float c[2] = {0.0f, 0.0f};
            for (int i = 0; i < 2; ++i) {
                std::string_view t = tok[static_cast<size_t>(2 + i)];
                auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), c[i]);
                // from_chars also accepts "inf" and "nan", hence the finite check.
                if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(c[i]))
                    fail(std::string("expected a number for ") + (i == 0 ? "x" : "y") + ", found '" +
                         Excerpt(t) + "'");
            }
            const auto type = tok[1] == "down"   ? InputEvent::Type::PointerDown
                              : tok[1] == "move" ? InputEvent::Type::PointerMove
                                                 : InputEvent::Type::PointerUp;
            e.event = {type, InputEvent::mousePointer, {c[0], c[1]}, {}};
        } else {
            std::string name;
            // Joins the tokens between "key" and the last one: "5 key left shift down" gives "left
            // shift".
            for (size_t i = 2; i + 1 < tok.size(); ++i) {
                if (!name.empty()) name += ' ';
                name += tok[i];
            }
            e.event = InputEvent::Key(std::move(name), tok.back() == "down");
        }
        r.entries.push_back(std::move(e));
    }
    return r;
}

void ReplaySource::Start() {
    started = true;
    frame = 0;
    next = 0;
}

void ReplaySource::FeedFrame() {
    if (!started) return;
    const int touch0 = Input::mouseStandsInForTouch ? InputEvent::mousePointer : 0;
    // With entries at frames 0, 0 and 3, the first call queues two, the next two calls none and
    // the fourth the last.
    for (; next < entries.size() && entries[next].frame == frame; ++next) {
        // A copy, so the stored entry stays as parsed and can be fed again after another Start.
        InputEvent e = entries[next].event;
        if (e.IsPointer()) e.pointerId = touch0;
        Input::Queue(std::move(e));
    }
    // Counts frames without entries too, which keeps the numbering in step.
    ++frame;
}

} // namespace platform
