/*
 * Checks the running game's state about once per simulated second and, in long runs, compares its
 * memory at the end with an earlier reading. The constructor sets the check interval and the
 * baseline frame. AfterFrame uses both and gathers the counts that AtEnd reports, so AtEnd belongs
 * after the last AfterFrame call.
 */
#include "InvariantWatch.h"

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "services/PoolSystem.h"
#include "shell/GameMain.h"
#include "shell/WorldInvariants.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

// The resident set of this process in bytes (Linux), 0 when it cannot be read.
long ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    // The second number counts pages, not bytes: 25600 resident pages of 4096 bytes make 100 MiB.
    const bool read = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    return read ? resident * ::sysconf(_SC_PAGESIZE) : 0;
}

std::string Mebibytes(long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

InvariantWatch::InvariantWatch(float frameSeconds, std::optional<long> totalFrames) {
    // A frame of 1/60 s gives 60. Frames longer than two seconds would round to 0, and the modulo
    // in AfterFrame would then divide by zero, hence the minimum of 1.
    framesPerSecond = std::max(1L, std::lround(1.0f / frameSeconds));
    // The world grows while the player builds it up in the first minutes; memory is held against
    // the reading after ten minutes, so only runs of twenty minutes or more compare it.
    const long tenMinutes = framesPerSecond * 600;
    // At 60 frames a second the baseline is frame 36000 and needs a run of at least 72000.
    // Otherwise baselineFrame stays -1 and AtEnd skips the comparison.
    if (totalFrames && *totalFrames >= 2 * tenMinutes) baselineFrame = tenMinutes;
}

bool InvariantWatch::AfterFrame(platform::Engine& engine, long frame) {
    // Read before the early returns, so the baseline is taken even when no loaded game is there to
    // check.
    if (frame == baselineFrame) baselineBytes = ResidentBytes();
    if (frame % framesPerSecond != 0) return true;
    platform::Scene* scene = engine.ActiveScene();
    GameMain* main = scene ? scene->FindBehaviour<GameMain>(true) : nullptr;
    // Nothing to check yet counts as a pass but does not raise the number of checks.
    if (!main || !main->IsLoaded() || !main->masterSystem) return true;
    const PoolSystem* pool = nullptr;
    for (const auto& system : main->masterSystem->systems)
        if (auto* found = dynamic_cast<const PoolSystem*>(system.get())) pool = found;
    ++checks;
    if (pool) {
        pooled = 0;
        for (const auto& [id, entities] : pool->pool)
            pooled += entities.size();
    }
    const auto broken = WorldInvariants::Check(main->gameStat, *main->masterSystem->entityManager, pool);
    if (!broken) return true;
    platform::Log::Error("invariant broken at frame " + std::to_string(frame) + ": " + *broken);
    return false;
}

bool InvariantWatch::AtEnd(long frame) {
    const long endBytes = ResidentBytes();
    std::string summary = "invariants held over " + std::to_string(checks) + " checks to frame " +
                          std::to_string(frame) + " (" + std::to_string(pooled) + " pooled entities)";
    // Zero means a reading was never taken or failed; either way there is nothing to compare.
    const bool measured = baselineBytes > 0 && endBytes > 0;
    if (measured)
        summary += "; resident memory " + Mebibytes(baselineBytes) + " at frame " +
                   std::to_string(baselineFrame) + ", " + Mebibytes(endBytes) + " at the end";
    platform::Log::Info(summary);
    if (measured &&
        static_cast<double>(endBytes) > static_cast<double>(baselineBytes) * (1.0 + allowedGrowth)) {
        platform::Log::Error("invariant broken at frame " + std::to_string(frame) +
                             ": the resident memory stays within 5 % of that after ten minutes");
        return false;
    }
    return true;
}
