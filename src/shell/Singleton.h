#pragma once

#include "game/ResourcesData.h"
#include "platform/routines/Routine.h"
#include "shell/SaveData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class PersistentStore;
} // namespace platform

// The process-wide holder of the data asset and the in-memory saved record. Created once per
// process; a scene reload keeps it.
class Singleton {
public:
    static inline std::unique_ptr<Singleton> instance;

    ResourcesData* resourceData = nullptr;
    SaveData saveData;

    static constexpr const char* ResourceDataPath = "ResourcesData";
    static constexpr const char* SaveDataPath = "GameSave";

    // The store the record lives in; the boot (or a test) sets it before Init runs. The data
    // asset comes from the engine's current asset database.
    static inline platform::PersistentStore* store = nullptr;
    // Why resourceData is null, when it is.
    std::string resourceError;
    // Set when a stored record could be neither read nor moved aside: saving would overwrite it.
    bool saveBlocked = false;

    static platform::Routine Init();
    platform::Routine Preload();
    void LoadSave();
    // Marks the record changed. While commitEachFrame is set (the frame loop), that is all: the
    // loop's CommitFrame() hands the record over once, after all of the frame's updates, events
    // and routines, so a record on disk is always a state the game was in, never half of one
    // action (a price paid without its worker). Otherwise (tests, tools) it commits at once.
    void Save();
    // When a Save() is pending: serialises the record and hands it to the store's writer (no
    // disk on this thread). Costs a walk of the whole record.
    void Commit();
    // The frame loop's end of frame: commits the pending record, if any.
    static void CommitFrame();
    // Commits what is pending, then waits until every record handed over is on disk (or has
    // failed; the store says so). Quitting, a reload and leaving for the background call it.
    static void WaitForSaves();

    // A Save() since the last commit.
    bool commitPending = false;
    // Set once a game has loaded and runs; until then leaving writes nothing (a start that failed
    // leaves the disk as it found it).
    bool playing = false;
    // Called first when the game is left while it plays: money offered and not yet taken is
    // paid into the record instead of being lost with the closing game.
    std::function<void()> beforeLeaving;
    const void* beforeLeavingOwner = nullptr; // who set it, so only that one unsets it
    // Set by the frame loop that calls CommitFrame() after each frame.
    static inline bool commitEachFrame = false;
    // Told of every record handed to the store, with its text (tests read the commits).
    static inline std::function<void(const std::string&)> onCommit;
    // Unix seconds now, stamped into each record committed (lastSaveTime) so the next start can
    // pay for the time away. Unset (headless runs, replays, tests): stamped 0, unknown, so those
    // runs stay reproducible and pay nothing for time away.
    using Clock = std::function<std::int64_t()>;
    static inline Clock clock;
};
