#pragma once

#include "characters/CharacterComponent.h"
#include "characters/CharacterControlSystem.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/CharacterSystem.h"
#include "characters/MergeAreaComponent.h"
#include "characters/MergeAreaPutableData.h"
#include "characters/MergeableType.h"
#include "characters/OtherCharacterPutableData.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotPutableData.h"
#include "economy/GameRuleSystem.h"
#include "economy/ObjectLockComponent.h"
#include "game/Definition.h"
#include "input/TouchSystem.h"
#include "platform/math/Math.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Layers.h"
#include "services/PoolSystem.h"
#include "services/TweenSystem.h"
#include "support/LevelFixture.h"

#include <string>
#include <utility>
#include <vector>

using Tamsel::Entity;
using Tamsel::EntityComponent;

// A small level seen from straight above on a 960 x 540 screen: the merge area around (0, 0, -2)
// (6 x 2), work spot "wood" (ID 1, two slots) on the left and work spot "rock" (ID 2, three slots,
// with a lock that is open) on the right, and worker templates of levels 0, 1 and 2 (2 is the top).
// The systems are the game's, in the game's order, from the touch system to the character control;
// a stand-in for the production systems seats and frees workers as they would. Everything raised
// that matters here is written to `log`, in order.
class CharacterFixture : public support::LevelFixture {
public:                                       // open to the table-driven tests
    static constexpr float dt = 1.0f / 64.0f; // exact in binary: clocks add up without drift
    static constexpr int characterLayer = 8, effectLayer = 9, groundLayer = 10, workSpotLayer = 11;
    using LevelFixture::stat;

    MergeableType kinds[3];
    MergeAreaPutableData mergeAreaPutable;
    OtherCharacterPutableData otherCharacterPutable;
    WorkSpotPutableData workSpotPutable;
    EntityComponent* prefabs[3] = {};
    EntityComponent* mergeEffectPrefab = nullptr;
    Entity* mergeArea = nullptr;
    WorkSpotComponent* wood = nullptr;
    WorkSpotComponent* rock = nullptr;
    ObjectLockComponent* rockLock = nullptr;
    CharacterControlSystem* control = nullptr;
    bool seatWorkers = true; // the production stand-in frees and fills slots
    std::vector<std::string> log;
    Entity* touchedEntity = nullptr; // under the finger at the last touch begin

    void SetUp() override {
        frameTime = dt;
        UseInput(960, 540);
        platform::Layers::SetName(characterLayer, "Character");
        platform::Layers::SetName(effectLayer, "EffectCharacter");
        platform::Layers::SetName(groundLayer, "Ground");
        platform::Layers::SetName(workSpotLayer, "WorkSpot");
        Definition::Init();
        platform::Random::InitState(7);

        UseResources();
        resources.easeOut = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        for (int level = 0; level < 3; ++level) {
            prefabs[level] = WorkerTemplate(level);
            resources.characterPrefabs.push_back(prefabs[level]);
            resources.mergeableTypes.push_back(&kinds[level]);
        }
        kinds[0].nextPrefab = prefabs[1];
        kinds[1].nextPrefab = prefabs[2];
        mergeEffectPrefab = templates.CreateObject("MergeEffect")->AddBehaviour<EntityComponent>();
        stat.mergeEffectPrefab = mergeEffectPrefab;

        // Straight down, +z is up on screen.
        AddMainCamera({0.0f, 14.0f, 0.0f}, platform::Euler(90.0f, 0.0f, 0.0f))->fieldOfView = 40.0f;
        stat.touchableLayerMask.value = 1 << characterLayer | 1 << workSpotLayer;
        stat.putableLayerMask.value = 1 << characterLayer | 1 << workSpotLayer | 1 << groundLayer;

        platform::SceneObject* ground = scene.CreateObject("Ground");
        ground->layer = groundLayer;
        auto* groundBox = ground->AddBehaviour<platform::BoxCollider>();
        groundBox->center = {0.0f, -0.05f, 0.0f};
        groundBox->size = {40.0f, 0.1f, 40.0f};

        platform::SceneObject* area = scene.CreateObject("MergeArea");
        area->layer = groundLayer;
        area->transform.localPosition = {0.0f, 0.0f, -2.0f};
        auto* areaBox = area->AddBehaviour<platform::BoxCollider>();
        areaBox->center = {0.0f, 0.05f, 0.0f};
        areaBox->size = {6.0f, 0.1f, 2.0f};
        auto* areaEc = area->AddBehaviour<EntityComponent>();
        areaEc->components.push_back(std::make_unique<MergeAreaComponent>());
        areaEc->components.push_back(Putable(&mergeAreaPutable));
        mergeArea = areaEc->ToEntity();
        stat.mergeAreaComponent = areaEc;
        stat.mergeAreaEntity = mergeArea;
        stat.mergeAreaCollider = areaBox;

        wood = WorkSpot("Wood", 1, {-6.0f, 0.0f, 2.0f}, 2);
        rock = WorkSpot("Rock", 2, {6.0f, 0.0f, 2.0f}, 3, &rockLock);

        Build<TouchSystem, PoolSystem, TweenSystem, GameRuleSystem, CharacterSystem,
              CharacterControlSystem>();
        control = &System<CharacterControlSystem>();
        for (WorkSpotComponent* ws : {wood, rock})
            Announce(ws->owner);
        SubscribeProductionStandIn();
        SubscribeLog();
        master->OnLoaded();
        log.clear();
    }

    std::unique_ptr<CharacterPutableComponent> Putable(CharacterPutableData* data) {
        auto putable = std::make_unique<CharacterPutableComponent>();
        putable->characterPutableData = data;
        return putable;
    }

    EntityComponent* WorkerTemplate(int level) {
        platform::SceneObject* root = templates.CreateObject("Worker" + std::to_string(level));
        root->layer = characterLayer;
        auto* box = root->AddBehaviour<platform::BoxCollider>();
        box->center = {0.0f, 0.8f, 0.0f};
        box->size = {0.6f, 1.6f, 0.6f};
        platform::SceneObject* graphic = templates.CreateObject("Graphic", &root->transform);
        graphic->layer = characterLayer;
        platform::SceneObject* boost = templates.CreateObject("Boost", &root->transform);
        boost->SetActive(false);
        auto* ec = root->AddBehaviour<EntityComponent>();
        auto ch = std::make_unique<CharacterComponent>();
        ch->characterType = &kinds[level];
        ch->graphic = graphic;
        ch->boostEffect = boost;
        ec->components.push_back(std::move(ch));
        ec->components.push_back(Putable(&otherCharacterPutable));
        return ec;
    }

    // Slots stand in a row in front of the spot (towards -z), 1.2 apart.
    WorkSpotComponent* WorkSpot(const std::string& name, int id, glm::vec3 position, int slots,
                                ObjectLockComponent** lock = nullptr) {
        platform::SceneObject* o = scene.CreateObject(name);
        o->layer = workSpotLayer;
        o->transform.localPosition = position;
        auto* box = o->AddBehaviour<platform::BoxCollider>();
        box->center = {0.0f, 0.5f, 0.0f};
        box->size = {3.0f, 1.0f, 1.0f};
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto ws = std::make_unique<WorkSpotComponent>();
        ws->ID = id;
        for (int i = 0; i < slots; ++i) {
            platform::SceneObject* slot =
                scene.CreateObject(name + "Slot" + std::to_string(i), &o->transform);
            slot->transform.localPosition = {-1.2f + 1.2f * static_cast<float>(i), 0.0f, -1.5f};
            slot->transform.localRotation = platform::Euler(0.0f, 180.0f, 0.0f);
            ws->characterWorkingSpots.push_back({&slot->transform, nullptr, false});
        }
        WorkSpotComponent* raw = ws.get();
        ec->components.push_back(std::move(ws));
        ec->components.push_back(Putable(&workSpotPutable));
        if (lock) {
            ec->components.push_back(std::make_unique<ObjectLockComponent>());
            *lock = static_cast<ObjectLockComponent*>(ec->components.back().get());
        }
        ec->ToEntity();
        return raw;
    }

    // What the production systems promise: seat a worker that arrives, free the slot of one picked
    // up, hand the slot to a merged worker.
    void SubscribeProductionStandIn() {
        Tamsel::GameEvent& e = Events();
        e.onStartWorking +=
            [this](CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
                if (!seatWorkers) return;
                ch->currentWorkSpot = ws;
                chws->character = ch;
                ch->owner->transform->SetParent(chws->spotTransform, true);
            };
        e.onFinishWorking += [this](CharacterComponent* ch, WorkSpotComponent*, CharacterWorkingSpot* chws) {
            if (!seatWorkers) return;
            chws->character = nullptr;
            ch->owner->transform->SetParent(nullptr, true);
        };
        e.onAlternateWorking += [this](CharacterComponent* merged, CharacterComponent*, WorkSpotComponent* ws,
                                       CharacterWorkingSpot* chws) {
            if (!seatWorkers) return;
            merged->currentWorkSpot = ws;
            chws->character = merged;
            merged->owner->transform->SetParent(chws->spotTransform, true);
        };
    }

    void SubscribeLog() {
        Tamsel::GameEvent& e = Events();
        e.onOneTouchEntityBegin +=
            [this](Entity* entity, glm::vec3, platform::RaycastHit) { touchedEntity = entity; };
        e.onSpawnedEntity += [this](Entity* entity) { log.push_back("spawned " + NameOnSpawn(entity)); };
        e.onRemovedEntity += [this](Entity* entity) { log.push_back("removed " + Name(entity)); };
        e.onChangedCharactersCondition += [this] { log.push_back("changed"); };
        e.onCharacterMerged += [this] { log.push_back("merged"); };
        e.onGroundedSpawnCharacter +=
            [this](CharacterComponent* ch) { log.push_back("grounded " + Name(ch->owner)); };
        e.onStartWorking +=
            [this](CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
                log.push_back("start " + Name(ch->owner) + " " + SlotName(ws, chws));
            };
        e.onFinishWorking +=
            [this](CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
                log.push_back("finish " + Name(ch->owner) + " " + SlotName(ws, chws));
            };
        e.onAlternateWorking += [this](CharacterComponent* merged, CharacterComponent* old,
                                       WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
            // The new worker is announced only after this: named by its level.
            log.push_back("alternate W" + std::to_string(Level(merged)) + " for " + Name(old->owner) + " " +
                          SlotName(ws, chws));
        };
    }

    // Workers are named by level and spawn number when announced ("W0#3"; a pooled copy gets a new
    // name), the merge effect "effect".
    std::vector<std::pair<Entity*, std::string>> names;
    std::string Name(Entity* entity) {
        if (!entity->GetComponent<CharacterComponent>()) return entity == mergeArea ? "area" : "effect";
        for (size_t i = names.size(); i-- > 0;)
            if (names[i].first == entity) return names[i].second;
        return "?";
    }
    std::string NameOnSpawn(Entity* entity) {
        if (auto* ch = entity->GetComponent<CharacterComponent>())
            names.emplace_back(entity, "W" + std::to_string(Level(ch)) + "#" + std::to_string(names.size()));
        return Name(entity);
    }
    static std::string SlotName(WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
        for (size_t i = 0; i < ws->characterWorkingSpots.size(); ++i)
            if (&ws->characterWorkingSpots[i] == chws)
                return std::to_string(ws->ID) + "/" + std::to_string(i);
        return std::to_string(ws->ID) + "/?";
    }
    int Level(const CharacterComponent* ch) const {
        for (int i = 0; i < 3; ++i)
            if (ch->characterType == &kinds[i]) return i;
        return -1;
    }

    // A worker of that level standing free on the merge area at (x, area height, z), as a restored
    // one would be.
    CharacterComponent* FreeWorker(int level, float x, float z) {
        Entity* entity = master->gameFunction->onSpawnEntityFromPool(prefabs[level]);
        auto* ch = entity->GetComponent<CharacterComponent>();
        entity->transform->SetParent(mergeArea->transform, false);
        entity->transform->SetPositionAndRotation({x, 0.0f, z}, glm::quat(1, 0, 0, 0));
        ch->currentState = CharacterState::Free;
        ch->currentWorkSpot = nullptr;
        Announce(entity);
        log.clear();
        return ch;
    }
    // A worker of that level seated in slot `slot` of the spot.
    CharacterComponent* Worker(int level, WorkSpotComponent* ws, int slot) {
        CharacterWorkingSpot& chws = ws->characterWorkingSpots[static_cast<size_t>(slot)];
        Entity* entity = master->gameFunction->onSpawnEntityFromPool(prefabs[level]);
        auto* ch = entity->GetComponent<CharacterComponent>();
        entity->transform->SetPositionAndRotation(chws.spotTransform->GetPosition(),
                                                  chws.spotTransform->GetRotation());
        ch->currentState = CharacterState::Work;
        Announce(entity);
        Events().onStartWorking.Invoke(ch, ws, &chws);
        log.clear();
        return ch;
    }

    // --- Input, as a finger gives it ------------------------------------------------------------

    // The top of a worker's collider, where a finger lands on it.
    glm::vec2 ScreenOf(const CharacterComponent* ch) const {
        return Screen(ch->owner->transform->GetPosition() + glm::vec3(0.0f, 1.6f, 0.0f));
    }
    glm::vec2 ScreenOfSpot(const WorkSpotComponent* ws) const {
        return Screen(ws->owner->transform->GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f));
    }

    // Picks the worker up, carries it over `target` and lets go there: three frames.
    void Drag(CharacterComponent* ch, glm::vec2 target) {
        Press(ScreenOf(ch));
        MoveTo(target);
        Release(target);
    }
    // Frames until the flights and merges under way have ended (at most two seconds).
    void Settle() { Frames(128); }

    static glm::vec3 Position(const CharacterComponent* ch) { return ch->owner->transform->GetPosition(); }
};
