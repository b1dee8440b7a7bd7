#pragma once

#include "platform/assets/JsonFields.h"
#include "platform/assets/ResourceRequest.h"
#include "platform/scene/Scene.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class Engine;

// The content under one assets folder: scenes by name (assets/scenes/<name>.json), templates and
// data assets by their path under assets/ (loaded once and kept), resources by name
// (assets/resources/<name>.json). Everything loaded stays owned here, so the database outlives
// every scene that uses its templates or assets.
//
// Every failure throws ContentError naming the file, the JSON path and what was expected. A failed
// load leaves nothing behind: the partial scene is dropped and no template or asset read during
// the failed call stays cached.
class AssetDatabase : public AssetResolver {
public:
    explicit AssetDatabase(std::filesystem::path assetsFolder);
    ~AssetDatabase() override;
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // The database game code loads resources from (the last one constructed), like Engine::current.
    static AssetDatabase* current;

    const std::filesystem::path& Folder() const { return folder; }

    // assets/project.json: layer names and the target frame rate. Without the file the defaults stay.
    void LoadProject();

    // A new running scene; its behaviours wake, in file order, once the whole file is wired.
    std::unique_ptr<Scene> LoadScene(const std::string& name);
    // The root of a template, kept in a non-running scene of its own.
    SceneObject* LoadTemplate(const std::string& path);
    DataAsset* LoadDataAsset(const std::string& path) override;
    // Data assets kept in a file format of their own (sounds), chosen by the file's extension
    // (".wav"). A loader throws std::invalid_argument for bad bytes; the load reports it as a
    // ContentError of the file.
    using FileLoader = std::unique_ptr<DataAsset> (*)(const std::vector<std::uint8_t>& bytes,
                                                      const std::string& key);
    static void RegisterFileLoader(std::string extension, FileLoader loader);
    SceneObject* LoadTemplateRoot(const std::string& path) override { return LoadTemplate(path); }

    // A resource by name: nullptr when there is none; bad content throws.
    DataAsset* LoadResource(const std::string& name);
    // nullptr also when the resource is another kind.
    template <class T>
    T* Load(const std::string& name) {
        return dynamic_cast<T*>(LoadResource(name));
    }
    ResourceRequest LoadAsync(const std::string& name);
    // Completes every pending request; installed engines call it at the start of each frame.
    void CompletePendingRequests();

    // LoadScene(name) on the engine builds the scene from this database.
    void InstallSceneFactory(Engine& engine);
    // Pending resource requests complete at the start of the engine's next frame.
    void InstallResourceRequests(Engine& engine);
    void Install(Engine& engine) {
        InstallSceneFactory(engine);
        InstallResourceRequests(engine);
    }

    bool IsTemplateCached(const std::string& path) const;
    bool IsDataAssetCached(const std::string& path) const;
    size_t CachedTemplateCount() const { return templates.size(); }
    size_t CachedDataAssetCount() const { return assets.size(); }

private:
    friend class ResourceRequest;

    struct TemplateEntry {
        std::unique_ptr<Scene> scene;
        SceneObject* root = nullptr;
    };

    std::filesystem::path folder;
    std::unordered_map<std::string, TemplateEntry> templates;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> assets;
    // Entries added by the outermost load still running; dropped together if it fails.
    std::vector<std::string> addedTemplates;
    std::vector<std::string> addedAssets;
    int loadDepth = 0;
    // Files being read, innermost last: a bad reference is reported there.
    std::vector<ReadContext*> reading;
    std::vector<std::shared_ptr<ResourceRequest::State>> pending;
    // Engine hooks hold a weak view of this, so a database dropped before its engine is skipped.
    std::shared_ptr<AssetDatabase*> self;

    template <class F>
    auto Transaction(F&& body) -> decltype(body());
    void Rollback();

    [[noreturn]] void FailAt(const std::string& file, const std::string& expected) const;
    std::string AssetKey(const std::string& path) const;
    // The whole file under the assets folder; a content error naming it when it is missing or
    // cannot be read.
    std::string ReadFile(const std::string& key) const;
    nlohmann::json ReadJson(const std::string& key) const;
    DataAsset* LoadFileAsset(const std::string& key, FileLoader loader);
    static std::unordered_map<std::string, FileLoader>& FileLoaders();
    // A reader for a file of scene objects: "#id" finds the file's own objects in byId.
    ReadContext ObjectFileContext(const std::string& key,
                                  std::unordered_map<std::string, SceneObject*>& byId);
    void BuildObjects(Scene& scene, const nlohmann::json& doc, ReadContext& ctx,
                      std::unordered_map<std::string, SceneObject*>& byId);
    void Complete(ResourceRequest::State& request);
};

} // namespace platform
