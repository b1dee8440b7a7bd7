#include "shell/Singleton.h"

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
    Tamsel::ECSDefinition::Init();
    Definition::Init();
    co_await instance->Preload();
    instance->LoadSave();
}

platform::Routine Singleton::Preload() {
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

void Singleton::LoadSave() {
    saveData = SaveData();
    if (!store || !store->Has(SaveDataPath)) return;
    const std::string text = store->Get(SaveDataPath).value_or(std::string());
    std::string error;
    if (auto loaded = SaveData::FromJson(text, &error)) {
        saveData = std::move(*loaded);
        return;
    }
    // Never lose a record we cannot read: keep its text aside and start afresh.
    int n = 1;
    while (store->Has(std::string(SaveDataPath) + ".unreadable-" + std::to_string(n)))
        ++n;
    const std::string aside = std::string(SaveDataPath) + ".unreadable-" + std::to_string(n);
    store->Set(aside, text);
    const bool kept = store->Save();
    std::fprintf(
        stderr,
        "mergewood: warning: the saved game could not be read (%s); %s, starting with a fresh record\n",
        error.c_str(), kept ? ("its text is kept as " + aside).c_str() : "its text could not be kept aside");
}

void Singleton::Save() {
    if (!store) return;
    store->Set(SaveDataPath, saveData.ToJson());
    store->Save();
}
