#pragma once

// A crowded level for the benchmarks, built in code over the shipped content: the shipped assets are
// copied into a temporary folder, the game scene is pointed at a generated level, and a saved record
// puts the workers in place. The game then boots it exactly as the program does (headless), so a
// frame of it is a frame of the shipped game with more in it.
//
// At its full size (200 workers) the level holds 70 idle workers on the merge area, 120 woodcutters
// at 24 wood spots, 10 builders at two building sites, 50 carriers at 8 posts walking from the
// posts' source piles to the sites' piles over the navigation mesh, and 2000 materials in flight or
// on those piles. Smaller and larger levels scale every count with the workers except the two
// building sites.

#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/GameEvent.h"
#include "game/ResourcesData.h"
#include "platform/Engine.h"
#include "platform/animation/Animation.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/input/InstallInput.h"
#include "platform/math/Random.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Contacts.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "production/StockSpotGroup.h"
#include "runtime/GameFunction.h"
#include "runtime/MasterSystem.h"
#include "shell/GameMain.h"
#include "shell/SaveData.h"
#include "shell/Singleton.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace stress {

namespace fs = std::filesystem;
using nlohmann::json;

// How many of each the level holds; every count follows the number of workers except the two
// building sites. Carriers come six or seven to a post, each post with a source pile of its own,
// so a larger level has more lanes rather than more crowded ones.
struct Shape {
    int workers = 200;
    int woodSpots = 24;       // 5 woodcutters each
    int buildersPerSite = 5;  // at each of the two sites
    int mergeWorkers = 70;    // the rest of the workers
    int carriers = 50;        // not counted among the workers
    int posts = 8;            // alternately feeding the two sites
    int sourceCapacity = 200; // each post's source pile, filled by the woodcutters
    int siteCapacity = 200;   // each site's pile

    static constexpr int slotsPerSpot = 5;

    static Shape For(int workers) {
        Shape s;
        s.workers = workers;
        s.woodSpots = std::max(1, workers * 24 / 200);
        s.buildersPerSite = std::max(1, workers / 40);
        s.mergeWorkers = std::max(0, workers - s.woodSpots * slotsPerSpot - 2 * s.buildersPerSite);
        s.carriers = std::max(2, workers / 4);
        s.posts = std::max(2, workers / 25 / 2 * 2);
        s.sourceCapacity = workers * 8 / s.posts;
        s.siteCapacity = workers;
        return s;
    }
    int CarriersAt(int post) const { return carriers / posts + (post < carriers % posts ? 1 : 0); }
    int Materials() const { return posts * sourceCapacity + 2 * siteCapacity; }
};

inline json Vec(float x, float y, float z) {
    return json::array({x, y, z});
}

inline json Renderer(int primitive, json color, bool shadow = true) {
    return {{"type", "MeshRenderer"},
            {"primitive", primitive},
            {"color", std::move(color)},
            {"castShadow", shadow}};
}

inline json Object(const std::string& id, const std::string& parent, json position,
                   json behaviours = json::array()) {
    json o = {{"id", id}, {"position", std::move(position)}, {"behaviours", std::move(behaviours)}};
    if (!parent.empty()) o["parent"] = parent;
    return o;
}

inline json StockSpot(const std::string& id, json position, int capacity, int width, int length) {
    json stock = {{"type", "StockSpotComponent"},
                  {"stockRoot", "#" + id},
                  {"maxLength", length},
                  {"maxWidth", width},
                  {"maxNumbers", capacity},
                  {"stockSpots", json::array({{{"materialType", 0}, {"stockRoot", "#" + id}}})}};
    return Object(id, "level", std::move(position),
                  json::array({{{"type", "EntityComponent"}, {"components", json::array({stock})}}}));
}

// The level file: spots in rows in front of the merge area, piles and posts at the sides, the two
// building sites at the back.
inline json LevelJson(const Shape& s) {
    json objects = json::array();
    json entities = json::array();
    objects.push_back({{"id", "level"}, {"name", "StressLevel"}, {"behaviours", json::array()}});
    objects.push_back(
        Object("area", "level", Vec(0, 0, 0),
               json::array({{{"type", "Area"}, {"ID", 0}, {"cameraTransform", "#areaCamera"}}})));
    objects.push_back({{"id", "areaCamera"},
                       {"parent", "area"},
                       {"position", Vec(0, 43.8f, -41.8f)},
                       {"rotation", Vec(45, 0, 0)}});

    const char* side[2] = {"A", "B"};
    for (int k = 0; k < s.woodSpots; ++k) {
        const std::string id = "wood" + std::to_string(k);
        const int column = k % 6, row = k / 6;
        const float x = (column < 3 ? -10.0f : 3.0f) + 3.5f * static_cast<float>(column % 3);
        const float z = 0.5f + 3.0f * static_cast<float>(row);
        json slots = json::array(), elements = json::array();
        std::vector<json> children;
        for (int j = 0; j < Shape::slotsPerSpot; ++j) {
            const std::string n = std::to_string(j);
            const float lx = -1.2f + 0.6f * static_cast<float>(j);
            slots.push_back({{"spotTransform", "#" + id + "s" + n}, {"isLock", false}});
            elements.push_back({{"breakMaterial", "#" + id + "t" + n}, {"toolRoot", "#" + id + "a" + n}});
            children.push_back(Object(id + "s" + n, id, Vec(lx, 0, -1.1f)));
            children.push_back(Object(
                id + "t" + n, id, Vec(lx, 0, 0.3f),
                json::array(
                    {{{"type", "BreakMaterial"},
                      {"graphics", json::array({{{"breakType", 0}, {"graphic", "#" + id + "w" + n}},
                                                {{"breakType", 1}, {"graphic", "#" + id + "w" + n}},
                                                {{"breakType", 2}, {"graphic", "#" + id + "p" + n}}})}}})));
            children.push_back(Object(id + "w" + n, id + "t" + n, Vec(0, 0, 0)));
            json trunk = Object(id + "k" + n, id + "w" + n, Vec(0, 0.6f, 0),
                                json::array({Renderer(2, json::array({0.45, 0.3, 0.18, 1}))}));
            trunk["scale"] = Vec(0.2f, 0.6f, 0.2f);
            children.push_back(trunk);
            json crown = Object(id + "c" + n, id + "w" + n, Vec(0, 1.5f, 0),
                                json::array({Renderer(3, json::array({0.2, 0.55, 0.25, 1}))}));
            crown["scale"] = Vec(0.5f, 1.0f, 0.5f);
            children.push_back(crown);
            json stump = Object(id + "p" + n, id + "t" + n, Vec(0, 0.1f, 0),
                                json::array({Renderer(2, json::array({0.55, 0.38, 0.22, 1}), false)}));
            stump["active"] = false;
            stump["scale"] = Vec(0.22f, 0.1f, 0.22f);
            children.push_back(stump);
            json axe = Object(id + "a" + n, id, Vec(lx, 0.05f, -0.6f),
                              json::array({Renderer(0, json::array({0.6, 0.6, 0.65, 1}), false)}));
            axe["scale"] = Vec(0.06f, 0.3f, 0.06f);
            children.push_back(axe);
        }
        json components = json::array(
            {{{"type", "WorkSpotComponent"}, {"ID", 100 + k}, {"characterWorkingSpots", slots}},
             {{"type", "CharacterPutableComponent"}, {"characterPutableData", "data/WorkSpotPutable.json"}},
             {{"type", "MaterialCreatingComponent"},
              {"materialType", 0},
              {"targetMaterialSpot",
               "#stock" + std::to_string(column < 3 ? 0 : 1) + "_" + std::to_string(row % (s.posts / 2))},
              {"materialCreatingElements", elements}}});
        json spot = Object(
            id, "level", Vec(x, 0, z),
            json::array({{{"type", "EntityComponent"}, {"components", components}},
                         {{"type", "BoxCollider"}, {"center", Vec(0, 0.5f, 0)}, {"size", Vec(3, 1, 2)}}}));
        spot["layer"] = "WorkSpot";
        objects.push_back(spot);
        for (json& c : children)
            objects.push_back(std::move(c));
        entities.push_back("#" + id);
    }

    for (int a = 0; a < 2; ++a) {
        const float sx = a == 0 ? -1.0f : 1.0f;
        const std::string S = side[a];
        objects.push_back(
            StockSpot("siteStock" + S, Vec(sx * 11.0f - 1.5f, 0, 11.0f), s.siteCapacity, 10, 3));
        for (const std::string& e : {"#siteStock" + S})
            entities.push_back(e);
        // This side's posts, front to back, each beside its source pile.
        for (int row = 0; row < s.posts / 2; ++row) {
            const std::string P = std::to_string(a) + "_" + std::to_string(row);
            const float z = -9.0f + 4.5f * static_cast<float>(row);
            objects.push_back(StockSpot("stock" + P, Vec(sx * 13.0f - 1.5f, 0, z), s.sourceCapacity, 10, 5));
            json post = Object(
                "post" + P, "level", Vec(sx * 11.0f, 0, z + 1.0f),
                json::array(
                    {{{"type", "EntityComponent"},
                      {"components",
                       json::array({{{"type", "WorkSpotComponent"}, {"ID", 300 + 2 * row + a}},
                                    {{"type", "CharacterPutableComponent"},
                                     {"characterPutableData", "data/WorkSpotPutable.json"}},
                                    {{"type", "MaterialCarryingComponent"},
                                     {"startSpot", "#post" + P},
                                     {"targetGetSpot", "#stock" + P},
                                     {"targetGiveSpot",
                                      "#siteStock" + std::string(row % 2 ? side[1 - a] : side[a])}}})}},
                     {{"type", "BoxCollider"}, {"center", Vec(0, 0.5f, 0)}, {"size", Vec(1.5f, 1, 1.5f)}}}));
            post["layer"] = "WorkSpot";
            objects.push_back(post);
            entities.push_back("#stock" + P);
            entities.push_back("#post" + P);
        }

        const std::string site = "site" + S;
        json slots = json::array(), elements = json::array();
        std::vector<json> children;
        for (int j = 0; j < s.buildersPerSite; ++j) {
            const std::string n = std::to_string(j);
            const float lx = -1.6f + 0.8f * static_cast<float>(j % 5);
            slots.push_back({{"spotTransform", "#" + site + "s" + n}, {"isLock", false}});
            elements.push_back({{"toolRoot", "#" + site + "h" + n}});
            children.push_back(
                Object(site + "s" + n, site, Vec(lx, 0, -1.9f - 0.8f * static_cast<float>(j / 5))));
            json hammer = Object(site + "h" + n, site, Vec(lx, 0.05f, -1.4f),
                                 json::array({Renderer(0, json::array({0.5, 0.35, 0.2, 1}), false)}));
            hammer["scale"] = Vec(0.12f, 0.12f, 0.4f);
            children.push_back(hammer);
        }
        children.push_back(Object(site + "place", site, Vec(0.4f, 0.2f, 0.2f)));
        json foundation = Object(site + "f", site, Vec(0, 0.1f, 0),
                                 json::array({Renderer(0, json::array({0.75, 0.68, 0.58, 1}))}));
        foundation["scale"] = Vec(3, 0.2f, 2.4f);
        children.push_back(foundation);
        json components = json::array(
            {{{"type", "WorkSpotComponent"}, {"ID", 400 + a}, {"characterWorkingSpots", slots}},
             {{"type", "CharacterPutableComponent"}, {"characterPutableData", "data/WorkSpotPutable.json"}},
             {{"type", "BuildSpotComponent"},
              {"targetMaterialSpot", "#siteStock" + S},
              {"buildingElements", elements},
              {"buildPower", 3},
              {"maxStockNumbers", 10},
              {"buildingTransform", "#" + site + "place"},
              // Wood only, as its stock holds.
              {"buildingPrefabs", json::array({"templates/Hut.json"})},
              {"level", 0}}});
        json spot = Object(
            site, "level", Vec(sx * 6.0f, 0, 12.0f),
            json::array({{{"type", "EntityComponent"}, {"components", components}},
                         {{"type", "BoxCollider"}, {"center", Vec(0, 0.5f, 0)}, {"size", Vec(4, 1, 3)}}}));
        spot["layer"] = "WorkSpot";
        objects.push_back(spot);
        for (json& c : children)
            objects.push_back(std::move(c));
        entities.push_back("#" + site);
    }
    objects[0]["behaviours"] =
        json::array({{{"type", "Level"}, {"levelEntities", entities}, {"initArea", "#area"}}});
    return {{"objects", objects}};
}

// The record that puts every worker in place: merge area first, then the spots, the sites and the
// posts; the kinds take turns.
inline SaveData Record(const Shape& s) {
    SaveData record;
    record.money = 1000000;
    int n = 0;
    auto add = [&](int spot) { record.existCharacterInfos.emplace_back(n++ % 3, spot); };
    for (int i = 0; i < s.mergeWorkers; ++i)
        add(-1);
    for (int k = 0; k < s.woodSpots; ++k)
        for (int j = 0; j < Shape::slotsPerSpot; ++j)
            add(100 + k);
    for (int a = 0; a < 2; ++a)
        for (int j = 0; j < s.buildersPerSite; ++j)
            add(400 + a);
    for (int post = 0; post < s.posts; ++post)
        for (int j = 0; j < s.CarriersAt(post); ++j)
            add(300 + post);
    return record;
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The shipped assets with the scene pointed at the generated level, and a data folder holding the
// record. The data folder lies in memory where the machine has one: saving is not what is measured.
inline fs::path WriteContent(const Shape& s, const std::string& tag) {
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::exists(shm) ? shm : fs::temp_directory_path();
    const fs::path folder = base / ("mergewood-stress-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(MERGEWOOD_SOURCE_ASSETS, folder / "assets", fs::copy_options::recursive);
    WriteText(folder / "assets" / "levels" / "Stress.json", LevelJson(s).dump());
    const fs::path scenePath = folder / "assets" / "scenes" / "GameScene.json";
    json scene = json::parse(std::ifstream(scenePath));
    for (json& o : scene["objects"])
        for (json& b : o["behaviours"])
            if (b["type"] == "GameMain") b["gameStat"]["levels"] = json::array({"levels/Stress.json"});
    WriteText(scenePath, scene.dump());
    platform::PersistentStore store(folder / "data");
    store.Set(Singleton::SaveDataPath, Record(s).ToJson());
    if (!store.Save()) throw std::runtime_error("cannot write the stress record");
    return folder;
}

// The booted game over one generated level, headless as `mergewood --headless` runs it.
class Game {
public:
    static constexpr float frameTime = 1.0f / 60.0f;

    fs::path folder;
    std::unique_ptr<platform::AssetDatabase> assets;
    std::unique_ptr<platform::PersistentStore> store;
    std::unique_ptr<platform::Engine> engine;
    GameMain* main = nullptr;
    int bootFrames = 0;

    // Boots until the game runs; throws if it does not within ten seconds of frames. The engine's
    // phases (input, animation, navigation) are installed as the program installs them; a
    // window, when given, adds its own before the scene is loaded.
    Game(const Shape& shape, const std::string& tag, int seed = 7) : folder(WriteContent(shape, tag)) {
        Open(seed);
    }
    // Over content written before (WriteContent), which stays when the game goes.
    Game(const fs::path& content, int seed) : folder(content), ownsFolder(false) { Open(seed); }
    template <class BeforeScene>
    Game(const Shape& shape, const std::string& tag, int seed, BeforeScene&& beforeScene)
        : folder(WriteContent(shape, tag)) {
        Open(seed, beforeScene);
    }
    ~Game() {
        engine.reset();
        Singleton::instance.reset();
        Singleton::store = nullptr;
        platform::Layers::ResetToDefaults();
        std::error_code ec;
        if (ownsFolder) fs::remove_all(folder, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Frame() { engine->Frame(frameTime); }

    // The level's piles filled to capacity through the game's own spawn path; the materials land
    // over the next half second.
    void FillPiles() {
        Tamsel::MasterSystem& master = *main->masterSystem;
        Tamsel::EntityComponent* prefab = Singleton::instance->resourceData->woodMaterialPrefab;
        std::vector<std::pair<Tamsel::Entity*, int>> piles;
        master.entityManager->Foreach<StockSpotGroup>(
            [&](StockSpotGroup& g) { piles.emplace_back(g.entity, g.data1->maxNumbers); });
        for (auto [spot, capacity] : piles) {
            const glm::vec3 from = spot->transform->GetPosition() + glm::vec3(0.0f, 3.0f, -2.0f);
            for (int i = 0; i < capacity; ++i) {
                Tamsel::Entity* e = master.gameFunction->onSpawnEntityFromPool(prefab);
                e->transform->SetPosition(from);
                master.gameEvent->onSpawnedEntity.Invoke(e);
                master.gameEvent->onSpawnMaterial.Invoke(spot, e->GetComponent<MaterialComponent>());
            }
        }
    }

private:
    bool ownsFolder = true;

    void Open(int seed) {
        Open(seed, [](platform::Engine&) {});
    }
    template <class BeforeScene>
    void Open(int seed, BeforeScene&& beforeScene) {
        Singleton::instance.reset();
        platform::Time::Reset();
        platform::Random::InitState(seed);
        assets = std::make_unique<platform::AssetDatabase>(folder / "assets");
        assets->LoadProject();
        store = std::make_unique<platform::PersistentStore>(folder / "data");
        Singleton::store = store.get();
        engine = std::make_unique<platform::Engine>();
        assets->Install(*engine);
        platform::Input::Reset();
        platform::Input::mouseStandsInForTouch = true;
        beforeScene(*engine);
        platform::InstallInput(*engine);
        platform::InstallAnimation(*engine);
        platform::InstallNavigation(*engine);
        platform::InstallPhysicsContacts(*engine); // as the program does
        engine->SetScene(assets->LoadScene("GameScene"));
        main = engine->ActiveScene()->FindBehaviour<GameMain>(true);
        for (bootFrames = 1; bootFrames <= 600; ++bootFrames) {
            Frame();
            if (main && main->IsLoaded()) return;
            if (engine->QuitRequested()) break;
        }
        throw std::runtime_error("the stress level did not start");
    }
};

} // namespace stress
