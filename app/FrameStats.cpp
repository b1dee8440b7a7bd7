#include "FrameStats.h"

#include <algorithm>
#include <numeric>

namespace {

struct Summary {
    double mean = 0.0, p99 = 0.0;
};

Summary Summarise(std::vector<double> ms) {
    Summary s;
    if (ms.empty()) return s;
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const size_t rank = (ms.size() * 99 + 99) / 100; // nearest-rank 99th percentile
    s.p99 = ms[std::min(ms.size(), std::max<size_t>(rank, 1)) - 1];
    return s;
}

} // namespace

void FrameStats::Print(std::FILE* out) const {
    const Summary u = Summarise(update), r = Summarise(render);
    std::fprintf(out, "frames %zu\n", update.size());
    std::fprintf(out, "update ms mean %.3f p99 %.3f\n", u.mean, u.p99);
    std::fprintf(out, "render ms mean %.3f p99 %.3f\n", r.mean, r.p99);
}
