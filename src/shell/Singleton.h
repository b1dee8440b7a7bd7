#pragma once

#include "platform/routines/Routine.h"
#include "runtime/ResourcesData.h"
#include "shell/SaveData.h"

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
    // Serialises the record and hands it to the store's writer: no disk on this thread. Costs
    // a walk of the whole record.
    void Save();
    // Waits until every record handed over is on disk (or has failed; the store says so).
    static void WaitForSaves();
};
