#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

namespace platform {

// Writes the live input of each frame in the replay format (see ReplaySource), numbering frames
// as a replay does: call Start() once start-up has finished, then RecordFrame() after
// Input::BeginFrame in every frame; the first recorded frame is frame 0.
// Only touch 0 (the mouse when Input::mouseStandsInForTouch, else finger 0) and keys are
// written; a cancel is written as an up, as the format has no cancel. A key whose name holds
// a "#" (the comment mark) is left out, as its line would not read back.
class InputRecorder {
public:
    // Throws std::runtime_error when the file cannot be created.
    explicit InputRecorder(const std::string& path);
    explicit InputRecorder(std::ostream& out);
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder();

    void Start();
    bool Started() const { return started; }
    void RecordFrame();
    // Flushes; throws std::runtime_error when the file could not be written.
    void Finish();

    long NextFrame() const { return frame; }

private:
    std::string path;
    std::unique_ptr<std::ofstream> file;
    std::ostream* out = nullptr;
    long frame = 0;
    bool started = false;
};

} // namespace platform
