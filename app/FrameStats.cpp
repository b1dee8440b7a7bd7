/*
 * Collects time spans in milliseconds frame by frame and prints summaries of them. The calls in a
 * frame run BeginFrame(), BeginUpdate(), EndUpdate(), EndFrame(), since each end measures from the
 * start stored before it. With keepFrames off, only the two start-up times are kept for printing.
 */
#include "FrameStats.h"

#include <algorithm>
#include <numeric>

namespace {

// Taken during static initialisation, before main.
const FrameStats::Clock::time_point programStart = FrameStats::Clock::now();

double MsSince(FrameStats::Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(FrameStats::Clock::now() - from).count();
}

struct Summary {
    double mean = 0.0, p99 = 0.0, max = 0.0;
};

Summary Summarise(std::vector<double> ms) {
    Summary s;
    if (ms.empty()) return s;
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    // Integer division rounds 99 percent of the count up: 200 samples give 19899 / 100 = 198, the
    // third largest value, while 10 samples give 1089 / 100 = 10, the largest.
    const size_t rank = (ms.size() * 99 + 99) / 100; // nearest-rank 99th percentile
    s.p99 = ms[std::min(ms.size(), std::max<size_t>(rank, 1)) - 1];
    s.max = ms.back();
    return s;
}

} // namespace

FrameStats::Clock::time_point FrameStats::ProgramStart() {
    return programStart;
}

void FrameStats::BeginFrame() {
    frameStart = Clock::now();
}

void FrameStats::EndUpdate(double renderSeconds) {
    if (!keepFrames) return;
    const double total = std::chrono::duration<double>(Clock::now() - updateStart).count();
    render.push_back(renderSeconds * 1000.0);
    update.push_back((total - renderSeconds) * 1000.0);
}

void FrameStats::EndFrame(double paceSeconds) {
    const Clock::time_point now = Clock::now();
    if (keepFrames) {
        whole.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count() -
                        paceSeconds * 1000.0);
        // The first frame has no earlier end to measure from, so with keepFrames on from the start
        // interval holds one value fewer than whole. The pacing wait is taken out of whole but
        // stays in interval.
        if (lastFrameEnd != Clock::time_point{})
            interval.push_back(std::chrono::duration<double, std::milli>(now - lastFrameEnd).count());
    }
    lastFrameEnd = now;
    // A negative value means not yet taken, so only the first call sets it; Print() shows -1.0 for
    // a time never reached.
    if (firstFrameMs < 0.0) firstFrameMs = MsSince(programStart);
}

void FrameStats::MarkLoaded() {
    if (loadedMs < 0.0) loadedMs = MsSince(programStart);
}

void FrameStats::Print(std::FILE* out) const {
    const Summary w = Summarise(whole), u = Summarise(update), r = Summarise(render), i = Summarise(interval);
    std::fprintf(out, "frames %zu\n", update.size());
    std::fprintf(out, "startup ms first frame %.1f loaded %.1f\n", firstFrameMs, loadedMs);
    std::fprintf(out, "frame ms mean %.3f p99 %.3f max %.3f\n", w.mean, w.p99, w.max);
    std::fprintf(out, "update ms mean %.3f p99 %.3f\n", u.mean, u.p99);
    std::fprintf(out, "render ms mean %.3f p99 %.3f\n", r.mean, r.p99);
    std::fprintf(out, "interval ms mean %.3f p99 %.3f max %.3f\n", i.mean, i.p99, i.max);
}
