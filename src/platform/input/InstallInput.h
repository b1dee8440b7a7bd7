#pragma once

namespace platform {

class Engine;
class InputRecorder;
class ReplaySource;

// Adds the frame's input step to the engine's input phase: feed the replay's frame (if any),
// Input::BeginFrame, record the frame (if any), then the current EventSystem's presses and
// releases, so they are delivered before any behaviour of the scene updates. Live events must
// be queued before it runs (in frameStart, or an input-phase step added earlier). The replay and
// recorder must outlive the engine's frames; they do nothing until their Start().
void InstallInput(Engine& engine, ReplaySource* replay = nullptr, InputRecorder* recorder = nullptr);

} // namespace platform
