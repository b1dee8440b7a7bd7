#include "shell/Singleton.h"
#include "shell/GameTypes.h"

#include "core/ECSDefinition.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "runtime/Definition.h"

#include <optional>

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
    if (auto loaded = SaveData::FromJson(text, &error)) {
        saveData = std::move(*loaded);
        return;
    }
    // Never lose a record we cannot read: keep its text aside and start afresh, or, when that
    // fails too, leave the record alone and never save over it.
    const std::optional<std::string> aside = FreeAsideKey(*store);
    if (aside) store->Set(*aside, text);
    if (aside && store->Save()) {
        platform::Log::Warning("the saved game could not be read (" + error + "); its text is kept as " +
                               *aside + ", starting with a fresh record");
        return;
    }
    saveBlocked = true;
    platform::Log::Warning("the saved game could not be read (" + error +
                           ") and its text could not be kept aside; it is left as it is and this session "
                           "will not save");
}

void Singleton::Save() {
    if (!store || saveBlocked) return;
    store->Set(SaveDataPath, saveData.ToJson());
    // The disk's flushes happen on the store's writer thread; quitting, a reload and going to
    // the background wait for it.
    store->SaveInBackground();
}

void Singleton::WaitForSaves() {
    if (store) store->Save();
}
