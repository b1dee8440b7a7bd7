#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

// Timings for --stats: start-up (from the program's start to its first frame on screen, and to
// the game being ready to play), whole frames (input, update, drawing and presenting: the work
// that must fit in a frame of the target rate), within them the game update (everything but
// drawing) and rendering, and the intervals from frame to frame (the work plus the wait that
// holds the frame rate: what the player sees).
class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    // When static initialisation of the program ran: as close to the process start as the
    // program itself can see.
    static Clock::time_point ProgramStart();

    // Frame timings are kept one per frame, so only when they will be printed: a long session
    // would otherwise grow without end.
    bool keepFrames = false;

    void BeginFrame();
    void BeginUpdate() { updateStart = Clock::now(); }
    void EndUpdate(double renderSeconds);
    // After presenting, with the time presenting waited to hold the frame rate: the first call
    // marks the first frame on screen (headless: the first frame run).
    void EndFrame(double paceSeconds);
    // The game has finished start-up (its first playable frame).
    void MarkLoaded();

    void Print(std::FILE* out) const;

private:
    Clock::time_point frameStart, updateStart;
    double firstFrameMs = -1.0, loadedMs = -1.0;
    Clock::time_point lastFrameEnd{};
    std::vector<double> whole, update, render, interval;
};
