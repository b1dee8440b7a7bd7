#pragma once

#include "characters/AnimationEventHandler.h"
#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "platform/animation/Animator.h"
#include "production/BreakMaterial.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/MaterialComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialType.h"
#include "production/StockSpotComponent.h"
#include "services/HapticsType.h"
#include "services/TweenSystem.h"
#include "shell/SaveData.h"
#include "support/LevelFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace production_test {

using Tamsel::Entity;
using Tamsel::EntityComponent;

constexpr float dt = 1.0f / 64.0f; // exact in binary: whole seconds are whole frames

inline int Hash(const char* name) {
    return platform::Animator::StringToHash(name);
}

// A controller with looping states of one second; `events` puts an event at the middle of each
// state named in it.
inline std::unique_ptr<platform::AnimatorController>
MakeController(const std::vector<std::string>& states, const std::vector<std::string>& events = {}) {
    auto controller = std::make_unique<platform::AnimatorController>();
    controller->parameters.push_back({"Speed", platform::AnimatorParameterKind::Float, 1.0f});
    platform::AnimatorLayer layer;
    layer.name = "Base";
    for (const std::string& name : states) {
        platform::AnimatorState state;
        state.name = name;
        state.loop = true;
        state.speedParameter = "Speed";
        for (const std::string& e : events)
            if (e == name) state.events.push_back({0.5f, std::string(AnimationEventHandler::eventName)});
        layer.states.push_back(std::move(state));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

// A tiny production world on the shared level fixture: frames of `dt`, the data asset handed to
// the systems, and the shared saved record. Start builds the master system over the chosen systems
// and records what they raise; entities are made in code and announced.
class ProductionWorld : public support::LevelFixture {
protected:
    SaveData record; // the saved record the systems read and write
    // The work animations of every material kind strike, as the content's worker must.
    std::unique_ptr<platform::AnimatorController> workerController = [] {
        std::vector<std::string> work;
        for (const MaterialKind& kind : materialKinds)
            work.emplace_back(kind.workAnimation);
        std::vector<std::string> states = {"Idle", "Victory", "Building"};
        states.insert(states.end(), work.begin(), work.end());
        return MakeController(states, work);
    }();
    std::unique_ptr<platform::AnimatorController> objectController =
        MakeController({"Still", "Damage", "Reproduce"});

    // What the systems raised.
    std::vector<Entity*> spawned, removed;
    std::vector<std::pair<int, glm::vec3>> payments;
    std::vector<std::string> raised;

    void SetUp() override {
        frameTime = dt;
        UseResources();
        resources.easeIn = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        stat.saveData = &record;
    }

    template <class... Systems>
    void Start() {
        Build<Systems...>();
        Tamsel::GameEvent& e = Events();
        e.onSpawnedEntity += [this](Entity* entity) { spawned.push_back(entity); };
        e.onRemovedEntity += [this](Entity* entity) { removed.push_back(entity); };
        e.onGetMoney += [this](int amount, glm::vec3 at) { payments.emplace_back(amount, at); };
        e.onBuildingLevelUp += [this] { raised.push_back("levelUp"); };
        e.onVribrate +=
            [this](HapticsType t) { raised.push_back(t == HapticsType::Success ? "success" : "other"); };
        e.onMoneyGetAnimation += [this](std::int64_t m) { raised.push_back("money " + std::to_string(m)); };
        e.onClearBuilding += [this] { raised.push_back("clear"); };
    }

    EntityComponent* MakeMaterialPrefab(MaterialType type) {
        platform::SceneObject* o = templates.CreateObject("Material" + std::to_string(int(type)));
        auto* ec = o->AddBehaviour<EntityComponent>();
        AddComponent<MaterialComponent>(ec)->materialType = type;
        return ec;
    }

    // A material already in the scene, announced.
    MaterialComponent* MakeMaterial(MaterialType type, glm::vec3 at = glm::vec3(0.0f)) {
        platform::SceneObject* o = scene.CreateObject("Material");
        o->transform.localPosition = at;
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto* m = AddComponent<MaterialComponent>(ec);
        m->materialType = type;
        Announce(ec);
        return m;
    }

    struct Worker {
        CharacterComponent* ch;
        platform::Animator* animator;
        AnimationEventHandler* relay;
        int State() const { return animator->GetCurrentStateInfo(0).shortNameHash; }
    };
    Worker MakeWorker(const std::string& name = "Worker") {
        platform::SceneObject* o = scene.CreateObject(name);
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto* ch = AddComponent<CharacterComponent>(ec);
        ch->animator = o->AddBehaviour<platform::Animator>();
        ch->animator->controller = workerController.get();
        ch->animationEventHandler = o->AddBehaviour<AnimationEventHandler>();
        ch->itemGraspRoot = &scene.CreateObject("Hand", &o->transform)->transform;
        Announce(ec);
        return {ch, ch->animator, ch->animationEventHandler};
    }

    // A stock spot at `at` with one pile per type, all on the component's root.
    StockSpotComponent* MakeStock(std::vector<MaterialType> types, glm::vec3 at = glm::vec3(0.0f),
                                  int width = 3, int length = 2) {
        platform::SceneObject* o = scene.CreateObject("Stock");
        o->transform.localPosition = at;
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto* stock = AddComponent<StockSpotComponent>(ec);
        stock->stockRoot = &o->transform;
        stock->maxWidth = width;
        stock->maxLength = length;
        for (MaterialType t : types) {
            StockSpotPerMaterialType pile;
            pile.materialType = t;
            pile.stockRoot = &o->transform;
            stock->stockSpots.push_back(std::move(pile));
        }
        Announce(ec);
        return stock;
    }

    // A work spot with `slots` slots; the caller adds the production component.
    EntityComponent* MakeWorkSpot(const std::string& name, int ID, int slots, WorkSpotComponent** ws) {
        platform::SceneObject* o = scene.CreateObject(name);
        auto* ec = o->AddBehaviour<EntityComponent>();
        *ws = AddComponent<WorkSpotComponent>(ec);
        (*ws)->ID = ID;
        for (int i = 0; i < slots; ++i) {
            CharacterWorkingSpot slot;
            slot.spotTransform = &scene.CreateObject("Slot" + std::to_string(i), &o->transform)->transform;
            (*ws)->characterWorkingSpots.push_back(slot);
        }
        return ec;
    }
};

} // namespace production_test
