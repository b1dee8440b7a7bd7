#include "shell/Singleton.h"
#include "shell/GameTypes.h"

#include "core/ECSDefinition.h"
#include "game/Definition.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"

#include <optional>
#include <string>
#include <vector>

platform::Routine Singleton::Init() {
    if (instance) co_return;
    platform::Time::targetFrameRate = 60;
    instance = std::make_unique<Singleton>();
    InitGameTypeNumbers();
    Definition::Init();
    co_await instance->Preload();
    instance->LoadSave();
}

platform::Routine Singleton::Preload() {
    platform::AssetDatabase* assets = platform::AssetDatabase::current;
    if (!assets) {
        resourceError = "no content folder is set up";
        co_return;
    }
    platform::ResourceRequest request = assets->LoadAsync(ResourceDataPath);
    if (!request.isDone()) co_await platform::NextFrame{};
    resourceData = dynamic_cast<ResourcesData*>(request.asset());
    if (!resourceData)
        resourceError = !request.error().empty() ? request.error()
                        : request.asset()        ? "the resource is not a ResourcesData"
                                                 : "no such resource";
}

namespace {

// Enough for any player's history of unreadable records; past it something is wrong with the
// folder, and searching further would not end.
constexpr int maxAsideKeys = 1000;

// The first "GameSave.unreadable-N" that names nothing yet.
std::optional<std::string> FreeAsideKey(platform::PersistentStore& store) {
    for (int n = 1; n <= maxAsideKeys; ++n) {
        std::string key = std::string(Singleton::SaveDataPath) + ".unreadable-" + std::to_string(n);
        if (!store.Has(key) && !store.IsUnreadable(key)) return key;
    }
    return std::nullopt;
}

// The repairs of one record in one line: a record with thousands of bad entries names the first.
std::string RepairList(const std::vector<std::string>& repairs) {
    constexpr std::size_t named = 8;
    std::string list;
    for (std::size_t i = 0; i < repairs.size() && i < named; ++i)
        list += (i ? ", " : "") + repairs[i];
    if (repairs.size() > named) list += " and " + std::to_string(repairs.size() - named) + " more";
    return list;
}

} // namespace

void Singleton::LoadSave() {
    saveData = SaveData();
    if (!store) return;
    if (!store->FolderProblem().empty()) {
        saveBlocked = true;
        platform::Log::Error("the data folder " + store->Folder().string() + " cannot be used (" +
                             store->FolderProblem() + "); the game plays without saving");
        return;
    }
    if (!store->Has(SaveDataPath)) {
        if (!store->IsUnreadable(SaveDataPath)) return;
        // The file is there but cannot be read: move it aside unread, or leave it and never save over it.
        const std::optional<std::string> aside = FreeAsideKey(*store);
        if (aside && store->Rename(SaveDataPath, *aside)) {
            platform::Log::Warning("the saved game could not be read; its file is kept as " + *aside +
                                   ", starting with a fresh record");
        } else {
            saveBlocked = true;
            platform::Log::Warning("the saved game could not be read and is left as it is; this session will "
                                   "not save");
        }
        return;
    }
    const std::string text = store->Get(SaveDataPath).value_or(std::string());
    std::string error;
    std::vector<std::string> repairs;
    std::optional<SaveData> loaded = SaveData::FromJson(text, &error, &repairs);
    if (loaded && repairs.empty()) {
        saveData = std::move(*loaded);
        return;
    }
    // Never lose a record we cannot wholly read: keep its text aside before a save overwrites it,
    // or, when that fails, never save over it.
    const std::optional<std::string> aside = FreeAsideKey(*store);
    if (aside) store->Set(*aside, text);
    const bool kept = aside && store->Save();
    if (!kept) saveBlocked = true;
    if (loaded) {
        // What could be read is played: a bad value costs that value, not the game.
        saveData = std::move(*loaded);
        const std::string dropped =
            "the saved game (" + std::string(SaveDataPath) +
            ") had values it cannot use, restored without them: " + RepairList(repairs);
        platform::Log::Warning(kept ? dropped + "; its text is kept as " + *aside
                                    : dropped + "; its text could not be kept aside, so this session will "
                                                "not save over it");
        return;
    }
    if (kept) {
        platform::Log::Warning("the saved game could not be read (" + error + "); its text is kept as " +
                               *aside + ", starting with a fresh record");
        return;
    }
    platform::Log::Warning("the saved game could not be read (" + error +
                           ") and its text could not be kept aside; it is left as it is and this session "
                           "will not save");
}

void Singleton::Save() {
    if (!store || saveBlocked) return;
    commitPending = true;
    if (!commitEachFrame) Commit();
}

void Singleton::Commit() {
    if (!commitPending) return;
    commitPending = false;
    if (!store || saveBlocked) return;
    saveData.lastSaveTime = clock ? clock() : 0;
    std::string text = saveData.ToJson();
    if (onCommit) onCommit(text);
    store->Set(SaveDataPath, std::move(text));
    // The disk's flushes happen on the store's writer thread; quitting, a reload and going to
    // the background wait for it.
    store->SaveInBackground();
}

void Singleton::CommitFrame() {
    if (instance) instance->Commit();
}

void Singleton::WaitForSaves() {
    // Leaving is the last moment the game was played: the time away counts from here, not from
    // the last change to the record.
    if (instance && instance->playing && instance->beforeLeaving) instance->beforeLeaving();
    if (clock && instance && instance->playing) instance->Save();
    CommitFrame();
    if (store) store->Save();
}
