#pragma once

// Test support shared by the suites. A suite over some systems reads:
//
//     class Carrying : public support::LevelFixture {
//     protected:
//         void SetUp() override { Build<StockSpotSystem, MaterialCarryingSystem>(); }
//     };
//     TEST_F(Carrying, ...) {
//         Tamsel::Entity* spot = AddEntity("spot", std::make_unique<StockSpotComponent>());
//         master->OnUpdate(1.0f / 60.0f);
//         ...
//     }

#include "core/EntityComponent.h"
#include "game/Area.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/Level.h"
#include "game/ResourcesData.h"
#include "platform/Engine.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/input/InputEvent.h"
#include "platform/render/Camera.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "runtime/AGameSystem.h"
#include "runtime/MasterSystem.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace support {

using Systems = std::vector<std::unique_ptr<Tamsel::AGameSystem>>;

// Numbers the component types and registers the engine's and the game's content types, once per
// process; later calls do nothing.
void RegisterTypes();

// The given systems as one list, in order.
template <class... S>
Systems SystemList(std::unique_ptr<S>... systems) {
    Systems list;
    (list.push_back(std::move(systems)), ...);
    return list;
}

// A level made by AddLevel: its root and its areas, in a row from left to right.
struct TinyLevel {
    Level* level = nullptr;
    std::vector<Area*> areas;
};

// A tiny level: an engine whose running scene is `scene` (empty until the test fills it), the
// shared `stat`, and a master system over the systems a test chooses, in the order given. Copies
// made through the master system's spawn functions go into `scene`; the templates they are made
// from live in `templates`, which does not run. Types are registered before the fixture's own
// SetUp runs. The data asset, the main camera and the finger are there on request (UseResources,
// AddMainCamera, UseInput).
class LevelFixture : public ::testing::Test {
protected:
    // Before the engine: the data asset and the templates outlive the copies in `scene`.
    ResourcesData resources;
    platform::Scene templates{"templates"};
    platform::Engine engine;
    platform::Scene& scene{engine.SetScene(std::make_unique<platform::Scene>("level"))};
    GameStat stat;
    std::unique_ptr<Tamsel::MasterSystem> master;
    float frameTime = 1.0f / 60.0f; // what Frame hands the master system

    LevelFixture() { RegisterTypes(); }

    // The systems are torn down here, while the members of a derived fixture (logs, stores) that
    // their teardown may still reach stand; then what UseInput changed is undone. A derived
    // TearDown calls this one first.
    void TearDown() override;

    // Hands `resources` to the systems, as the shell hands them the loaded data asset; until then
    // they see none.
    void UseResources() { stat.resourceData = &resources; }

    // A camera in `scene` at that pose, made stat's main camera; touch rays reach maxCastDistance.
    platform::Camera* AddMainCamera(glm::vec3 position, glm::quat rotation, float maxCastDistance = 100.0f);

    // Fresh input on a screen of that size, with the event system every game scene has. Teardown
    // clears the input and puts the old screen size back.
    void UseInput(int width, int height);

    // Replaces the master system (the old one is torn down first); its systems have subscribed,
    // nothing is loaded yet (call master->OnLoaded() for that).
    Tamsel::MasterSystem& Build(Systems systems) {
        master.reset();
        master = std::make_unique<Tamsel::MasterSystem>(&stat, std::move(systems), &scene);
        return *master;
    }
    // The same with each system default-made.
    template <class... S>
    Tamsel::MasterSystem& Build() {
        return Build(SystemList(std::make_unique<S>()...));
    }

    // The master system's first system of type S; throws when there is none.
    template <class S>
    S& System() const {
        if (master)
            for (auto& s : master->systems)
                if (auto* found = dynamic_cast<S*>(s.get())) return *found;
        throw std::logic_error(std::string("no system of type ") + typeid(S).name());
    }

    Tamsel::GameEvent& Events() const { return *master->gameEvent; }

    // Announces an entity with onSpawnedEntity, as the game does for every new one: the entity
    // manager files it into its groups, then the systems' handlers run. Needs Build first.
    Tamsel::Entity* Announce(Tamsel::Entity* entity) {
        Events().onSpawnedEntity.Invoke(entity);
        return entity;
    }

    // The same for a holder made by hand: made an entity first if it is not one yet.
    Tamsel::Entity* Announce(Tamsel::EntityComponent* holder) { return Announce(holder->ToEntity()); }

    // A default-made component of type C added to the holder, before it is made an entity.
    template <class C>
    static C* AddComponent(Tamsel::EntityComponent* holder) {
        auto owned = std::make_unique<C>();
        C* raw = owned.get();
        holder->components.push_back(std::move(owned));
        return raw;
    }
    // The holder of a component's entity: what content points at when it names another entity.
    static Tamsel::EntityComponent* RefOf(Tamsel::IComponent* component) {
        return component->owner->gameObject->GetBehaviour<Tamsel::EntityComponent>();
    }

    // A new scene object `name` in `scene` holding the given components, made an entity and
    // announced.
    template <class... C>
    Tamsel::Entity* AddEntity(const std::string& name, std::unique_ptr<C>... components) {
        auto* holder = scene.CreateObject(name)->AddBehaviour<Tamsel::EntityComponent>();
        (holder->components.push_back(std::move(components)), ...);
        return Announce(holder->ToEntity());
    }

    // A level root with `areaCount` areas in a row, each linked to its neighbours, numbered from 0;
    // it becomes `stat`'s current level, its first area the level's and `stat`'s current area.
    TinyLevel AddLevel(int areaCount = 1) {
        TinyLevel made;
        platform::SceneObject* root = scene.CreateObject("Level");
        made.level = root->AddBehaviour<Level>();
        for (int i = 0; i < areaCount; ++i) {
            Area* area =
                scene.CreateObject("Area" + std::to_string(i), &root->transform)->AddBehaviour<Area>();
            area->ID = i;
            if (!made.areas.empty()) {
                area->leftArea = made.areas.back();
                made.areas.back()->rightArea = area;
            }
            made.areas.push_back(area);
        }
        made.level->initArea = made.areas.empty() ? nullptr : made.areas.front();
        stat.currentLevel = made.level;
        stat.currentArea = made.level->initArea;
        return made;
    }

    // --- A finger, as the input backend gives it (after UseInput) ---------------------------

    // One frame: queue the events, read input, update the master system by frameTime.
    void Frame(std::vector<platform::InputEvent> events = {});
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    void Press(glm::vec2 p) { Frame({platform::InputEvent::Down(platform::InputEvent::mousePointer, p)}); }
    void MoveTo(glm::vec2 p) { Frame({platform::InputEvent::Move(platform::InputEvent::mousePointer, p)}); }
    void Release(glm::vec2 p) { Frame({platform::InputEvent::Up(platform::InputEvent::mousePointer, p)}); }
    // Where a point of the world shows through stat's main camera.
    glm::vec2 Screen(glm::vec3 world) const {
        const glm::vec3 s = stat.mainCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

private:
    bool usesInput = false;
    int savedWidth = 0, savedHeight = 0;
};

// The shipped content's project with its ResourcesData loaded, for tests of what ships.
class ShippedContent : public ::testing::Test {
protected:
    platform::AssetDatabase assets{MERGEWOOD_SOURCE_ASSETS};
    ResourcesData* resources = nullptr;

    void SetUp() override {
        RegisterTypes();
        assets.LoadProject();
        resources = assets.Load<ResourcesData>("ResourcesData");
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override { platform::Layers::ResetToDefaults(); }
};

} // namespace support
