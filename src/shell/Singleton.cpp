#include "shell/Singleton.h"
#include "shell/GameTypes.h"

#include "core/ECSDefinition.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "runtime/Definition.h"

#include <cstdio>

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

// The first "GameSave.unreadable-N" that names nothing yet.
std::string FreeAsideKey(platform::PersistentStore& store) {
    for (int n = 1;; ++n) {
        std::string key = std::string(Singleton::SaveDataPath) + ".unreadable-" + std::to_string(n);
        if (!store.Has(key) && !store.IsUnreadable(key)) return key;
    }
}

} // namespace

void Singleton::LoadSave() {
    saveData = SaveData();
    if (!store) return;
    if (!store->Has(SaveDataPath)) {
        if (!store->IsUnreadable(SaveDataPath)) return;
        // The file is there but cannot be read: move it aside unread, or leave it and never save over it.
        const std::string aside = FreeAsideKey(*store);
        if (store->Rename(SaveDataPath, aside)) {
            std::fprintf(stderr,
                         "mergewood: warning: the saved game could not be read; its file is kept as %s, "
                         "starting with a fresh record\n",
                         aside.c_str());
        } else {
            saveBlocked = true;
            std::fprintf(stderr, "mergewood: warning: the saved game could not be read and is left as it is; "
                                 "this session will not save\n");
        }
        return;
    }
    const std::string text = store->Get(SaveDataPath).value_or(std::string());
    std::string error;
    if (auto loaded = SaveData::FromJson(text, &error)) {
        saveData = std::move(*loaded);
        return;
    }
    // Never lose a record we cannot read: keep its text aside and start afresh.
    const std::string aside = FreeAsideKey(*store);
    store->Set(aside, text);
    const bool kept = store->Save();
    std::fprintf(
        stderr,
        "mergewood: warning: the saved game could not be read (%s); %s, starting with a fresh record\n",
        error.c_str(), kept ? ("its text is kept as " + aside).c_str() : "its text could not be kept aside");
}

void Singleton::Save() {
    if (!store || saveBlocked) return;
    store->Set(SaveDataPath, saveData.ToJson());
    store->Save();
}
