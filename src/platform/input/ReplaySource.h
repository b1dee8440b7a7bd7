#pragma once

#include "platform/input/InputEvent.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A replay or recording file that cannot be read; the message names the file and the line.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Feeds recorded input by frame number. The file is plain text, one event per line, '#' starts
// a comment:
//     <frame> down <x> <y>      <frame> move <x> <y>      <frame> up <x> <y>
//     <frame> key <name> down   <frame> key <name> up
// Pointer lines are touch 0 in screen pixels, origin bottom left: the mouse when
// Input::mouseStandsInForTouch, else finger 0. Key names may hold spaces ("left shift").
// Frames count from 0 and must not decrease.
//
// Call Start() once start-up has finished; each FeedFrame() after it queues that frame's events
// (frame 0 first) and must run before Input::BeginFrame of the frame.
class ReplaySource {
public:
    struct Entry {
        long frame = 0;
        InputEvent event; // pointer events carry no pointer yet: touch 0 is chosen when fed
        int line = 0;
    };

    // A real recording stays far below this; anything larger is refused rather than read whole.
    static constexpr std::size_t maxFileBytes = 16u << 20;

    // Both throw ReplayError naming the file (and the line for a bad line). Load reads only a
    // regular file of at most maxFileBytes.
    static ReplaySource Load(const std::string& path);
    static ReplaySource Parse(std::string_view text, const std::string& fileName);

    void Start();
    bool Started() const { return started; }
    void FeedFrame();

    long NextFrame() const { return frame; } // the frame the next FeedFrame feeds
    bool Finished() const { return next >= entries.size(); }
    long LastFrame() const { return entries.empty() ? -1 : entries.back().frame; }
    const std::vector<Entry>& Entries() const { return entries; }
    const std::string& FileName() const { return fileName; }

private:
    std::string fileName;
    std::vector<Entry> entries;
    size_t next = 0;
    long frame = 0;
    bool started = false;
};

} // namespace platform
