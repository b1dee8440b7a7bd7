#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

// Per-frame timings for --stats: the game update (everything but drawing) and rendering.
class FrameStats {
public:
    void BeginFrame() { start = Clock::now(); }
    void EndFrame(double renderSeconds) {
        const double total = std::chrono::duration<double>(Clock::now() - start).count();
        render.push_back(renderSeconds * 1000.0);
        update.push_back((total - renderSeconds) * 1000.0);
    }
    void Print(std::FILE* out) const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    std::vector<double> update, render;
};
