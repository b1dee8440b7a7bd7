/*
 * Writes the state of the live game as text, one JSON object per line. Lines walks the workers
 * from GameStat, then the work spot and lock groups from the entity manager, and finally asks for
 * the first-minute hint. The helpers above it turn positions, states and kinds into printable
 * values, with "?" standing for a number that has no name. The walk only reads the workers, spots
 * and locks it reports.
 */
#include "shell/CharacterDump.h"

#include "characters/CharacterComponent.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "core/EntityManager.h"
#include "economy/FirstMinuteHint.h"
#include "economy/LockType.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "game/GameStat.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "production/BuildSpotComponent.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialType.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// Rounds to two decimals in double, so 12.3456 is written as 12.35; rounding in float would bring
// extra digits into the JSON.
double Pixels(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

// The entity must have a scene object, and a transform if it has no collider; neither is checked.
Json Screen(const GameStat& stat, const Tamsel::Entity* entity) {
    const platform::Collider* collider = entity->gameObject->GetBehaviour<platform::Collider>();
    const glm::vec3 middle = collider ? collider->GetBounds().center : entity->transform->GetPosition();
    const glm::vec3 s = stat.mainCamera ? stat.mainCamera->WorldToScreenPoint(middle) : glm::vec3(0.0f);
    return Json::array({Pixels(s.x), Pixels(s.y)});
}

const char* StateName(CharacterState state) {
    switch (state) {
    case CharacterState::Free:
        return "Free";
    case CharacterState::Effect:
        return "Effect";
    case CharacterState::Work:
        return "Work";
    case CharacterState::Hold:
        return "Hold";
    }
    // Reached only by a value outside the four states, as each case returns.
    return "?";
}

// Names come from the kind tables; "?" for a number outside them.
std::string KindName(const Tamsel::Entity* entity) {
    // The order decides for an entity with several of these components: creating wins over
    // carrying, and carrying over building.
    if (const auto* making = entity->GetComponent<MaterialCreatingComponent>()) {
        const MaterialKind* kind = FindMaterialKind(making->materialType);
        return kind ? std::string(kind->name) : "?";
    }
    if (entity->GetComponent<MaterialCarryingComponent>()) return "carry";
    if (entity->GetComponent<BuildSpotComponent>()) return "build";
    return "none";
}

std::string LockTypeName(LockType type) {
    const LockKind* kind = FindLockKind(type);
    return kind ? std::string(kind->name) : "?";
}

} // namespace

std::vector<std::string> CharacterDump::Lines(GameStat& gameStat, Tamsel::EntityManager& entityManager,
                                              const std::string& at) {
    std::vector<std::string> lines;
    for (const CharacterComponent* ch : gameStat.characterComponents) {
        Json j;
        // ordered_json prints keys in the order they are first assigned, so moving these lines
        // changes the output.
        j["at"] = at;
        j["entity"] = "Character";
        j["level"] = LevelOf(gameStat.resourceData, ch);
        j["state"] = StateName(ch->currentState);
        j["spot"] = ch->currentWorkSpot ? ch->currentWorkSpot->ID : -1;
        j["screen"] = Screen(gameStat, ch->owner);
        lines.push_back(j.dump());
    }
    entityManager.Foreach<WorkSpotGroup>([&](WorkSpotGroup& group) {
        const WorkSpotComponent* ws = group.data1;
        int freeSlots = 0, lockedSlots = 0, working = 0;
        // The three counts need not add up to the number of slots. With one locked empty slot, one
        // open empty slot and one holding a worker in Effect, lockedSlots is 1, freeSlots is 1 and
        // working is 0.
        for (const CharacterWorkingSpot& slot : ws->characterWorkingSpots) {
            lockedSlots += slot.isLock ? 1 : 0;
            freeSlots += !slot.isLock && !slot.character ? 1 : 0;
            working += slot.character && slot.character->currentState == CharacterState::Work ? 1 : 0;
        }
        // Null for a spot without a lock, which is then reported as not locked.
        const auto* lock = group.entity->GetComponent<ObjectLockComponent>();
        Json j;
        j["at"] = at;
        j["entity"] = "WorkSpot";
        j["ID"] = ws->ID;
        j["kind"] = KindName(group.entity);
        j["screen"] = Screen(gameStat, group.entity);
        j["freeSlots"] = freeSlots;
        j["lockedSlots"] = lockedSlots;
        // A parts lock gives false here even while closed, because it does not lock the spot
        // itself; it still shows in the Lock lines below.
        j["locked"] = lock && !lock->isParts && lock->isLock;
        j["working"] = working;
        lines.push_back(j.dump());
    });
    entityManager.Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        const ObjectLockComponent* lock = group.data1;
        Json j;
        j["at"] = at;
        j["entity"] = "Lock";
        j["type"] = LockTypeName(lock->lockType);
        j["screen"] = Screen(gameStat, group.entity);
        j["price"] = lock->requireMoney;
        j["parts"] = lock->isParts;
        j["locked"] = lock->isLock;
        j["opening"] = lock->isMoving;
        lines.push_back(j.dump());
    });
    // An empty result means no hint is showing, and no line is written.
    if (const std::optional<HintTarget> hint = FirstMinuteHint::Target(gameStat, entityManager)) {
        Json j;
        j["at"] = at;
        j["entity"] = "Hint";
        j["step"] = static_cast<int>(hint->step);
        j["target"] = hint->target;
        j["screen"] = Json::array({Pixels(hint->screen.x), Pixels(hint->screen.y)});
        // The key is left out altogether unless the hint is a drag, so a reader has to test for
        // it.
        if (hint->drag) j["from"] = Json::array({Pixels(hint->from.x), Pixels(hint->from.y)});
        lines.push_back(j.dump());
    }
    return lines;
}
