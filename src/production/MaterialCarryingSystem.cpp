/*
 * Walks each post's carriers between a get stock and a give stock and keeps their loads stacked on
 * them. The working events fill, empty or hand over a slot; the update then steps the filled slots
 * through GetMaterial, Carry, GiveMaterial and Return, and afterwards eases the loaded materials
 * towards their places. Slot i of the work spot and record i of carryingDatas belong together.
 * Handlers of the events raised while loading and unloading may grow both lists, so record
 * references are not kept across them.
 */
#include "production/MaterialCarryingSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/math/Math.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavAgent.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "production/WorkSlotHelpers.h"

#include <glm/gtx/norm.hpp>

using namespace production_detail;

namespace {

MaterialCarryingComponent* CarryingOf(WorkSpotComponent* ws) {
    return ws && ws->owner ? ws->owner->GetComponent<MaterialCarryingComponent>() : nullptr;
}

// One record per slot: a post whose records fell behind its slots gets fresh ones, so a slot
// never reads past the list.
void MatchSlots(MaterialCarryingComponent* mc, const WorkSpotComponent* ws) {
    // Records are added but not trimmed here, so the list can be longer than the slots. With 3
    // slots and 1 record, two default records are appended and the first keeps its load.
    if (mc->carryingDatas.size() < ws->characterWorkingSpots.size())
        mc->carryingDatas.resize(ws->characterWorkingSpots.size());
}

StockSpotComponent* StockOf(const Tamsel::EntityComponent* spot) {
    return spot ? spot->FindComponent<StockSpotComponent>() : nullptr;
}

// Where the load sits: the carrier's stack root, or the carrier itself if its template has none.
platform::Transform* StackRoot(const CharacterComponent* ch) {
    return ch->itemStockRoot ? ch->itemStockRoot : TransformOf(ch);
}

platform::Transform* MaterialTransform(const MaterialComponent* m) {
    return m->owner ? m->owner->transform : nullptr;
}

int PileFill(const StockSpotPerMaterialType& pile) {
    return static_cast<int>(pile.materials.size() + pile.effectMaterials.size());
}

// Speed for the agent; the animator gets additionalSpeed + 1 instead. With currentSpeed 2 and
// additionalSpeed 0.5 the carrier moves at 2.5 and animates at 1.5.
float WalkingSpeed(const CharacterComponent* ch) {
    return ch->currentSpeed + ch->additionalSpeed;
}

void SetSpeedFloat(const CharacterComponent* ch, float value) {
    if (ch->animator) ch->animator->SetFloat(Definition::speedHash, value);
}

void SetAgentSpeed(const CharacterComponent* ch, float value) {
    if (ch->agent) ch->agent->SetSpeed(value);
}

// Squared distance from the carrier to the spot's own position (not its random target).
bool Arrived(const CharacterComponent* ch, const Tamsel::EntityComponent* spot) {
    const platform::Transform* t = TransformOf(ch);
    // Both sides are squared, so no root is taken: an offset of (1, 0, 1) gives 2 and counts as
    // arrived, (2, 0, 1) gives 5 and does not. A carrier without a transform never arrives.
    return t && glm::distance2(t->GetPosition(), spot->transform->GetPosition()) <=
                    MaterialCarryingSystem::cutOffDistance;
}

} // namespace

void MaterialCarryingSystem::SetupEvents() {
    SubscribeWorkingEvents(*gameEvent, this);
}

void MaterialCarryingSystem::OnUpdate(float deltaTime) {
    entityManager->Foreach<MaterialCarryingSpotGroup>(
        [this](MaterialCarryingSpotGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

void MaterialCarryingSystem::Iterate(MaterialCarryingSpotGroup& group, float deltaTime) {
    if (!group.data2) return;
    // Has to come first, since the movement step indexes the records by slot. The easing step
    // comes last, so a material loaded in this frame already makes its first move towards the
    // stack.
    MatchSlots(group.data2, group.data1);
    UpdateCarryCharacterMovement(group, deltaTime);
    UpdateGetMaterialMovement(group, deltaTime);
}

void MaterialCarryingSystem::DrawTarget(CarryingData& d, const Tamsel::EntityComponent* spot) {
    // x first, then z: the order of the draws is part of a seeded run.
    const float x = platform::Random::Range(-targetRandomWigth, targetRandomWigth);
    const float z = platform::Random::Range(-targetRandomRow, 0.0f);
    // The farthest draw, x 0.5 and z -1, has a squared distance of 1.25 from the spot, well under
    // cutOffDistance. Without a spot the base is the origin, but Carry and Return do not walk
    // while their spot is null.
    const glm::vec3 base = spot ? spot->transform->GetPosition() : glm::vec3(0.0f);
    d.targetPos = base + glm::vec3(x, 0.0f, z);
}

// --- Working events ------------------------------------------------------------------------------

void MaterialCarryingSystem::OnStartWorking(CharacterComponent* ch, WorkSpotComponent* ws,
                                            CharacterWorkingSpot* chws) {
    MaterialCarryingComponent* mc = CarryingOf(ws);
    if (!mc) return;
    if (ch->agent) ch->agent->SetEnabled(true);
    ch->currentWorkSpot = ws;
    Play(ch, walkHash);
    SetSpeedFloat(ch, ch->additionalSpeed + 1.0f);
    // Set before SlotIndexOf looks for ch, and before a slot is appended below, as growing the
    // list can move the slots in memory.
    chws->character = ch;

    MatchSlots(mc, ws);
    const int i = SlotIndexOf(ws, ch);
    if (i >= 0) {
        CarryingData& d = mc->carryingDatas[static_cast<size_t>(i)];
        d.carryState = CarryState::Return;
        DrawTarget(d, mc->targetGetSpot);
    }
    // Always one free slot: the next carrier is put down at the same start spot.
    if (gameStat->IsCheckWorkSpotFull(ws)) {
        // Slot and record are appended together to keep the lists parallel. The fresh target is
        // drawn after the carrier's own, so a start that fills the post uses four random numbers.
        CharacterWorkingSpot& slot = ws->characterWorkingSpots.emplace_back();
        slot.spotTransform = mc->startSpot;
        CarryingData& fresh = mc->carryingDatas.emplace_back();
        fresh.carryState = CarryState::Return;
        DrawTarget(fresh, mc->targetGetSpot);
    }
}

void MaterialCarryingSystem::OnFinishWorking(CharacterComponent* ch, WorkSpotComponent* ws,
                                             CharacterWorkingSpot* chws) {
    MaterialCarryingComponent* mc = CarryingOf(ws);
    if (!mc) return;
    MatchSlots(mc, ws);
    const int i = SlotIndexOf(ws, ch);
    if (i >= 0) {
        // The load is lost: back to the pool, last loaded first.
        std::vector<MaterialComponent*> load;
        // Swapped out before any event is raised, so a handler that looks at the record finds it
        // already empty and cannot meet a material that is on its way to the pool.
        load.swap(mc->carryingDatas[static_cast<size_t>(i)].getMaterials);
        for (auto it = load.rbegin(); it != load.rend(); ++it) {
            MaterialComponent* m = *it;
            if (platform::Transform* t = MaterialTransform(m)) t->SetParent(nullptr, true);
            // The clock would otherwise go into the next move: left at 5 s, it would enter the
            // easing curve at 5 / 1.0 instead of at 0.
            m->moveTimeCount = 0.0f;
            gameEvent->onRemovedEntity.Invoke(m->owner);
        }
    }
    if (ch->agent) ch->agent->SetEnabled(false);
    chws->character = nullptr;
    if (platform::Transform* t = TransformOf(ch)) t->SetParent(nullptr, true);
}

void MaterialCarryingSystem::OnAlternateWorking(CharacterComponent* ch1, CharacterComponent* ch2,
                                                WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
    MaterialCarryingComponent* mc = CarryingOf(ws);
    if (!mc) return;
    MatchSlots(mc, ws);
    // Looked up while the slot still names ch2; after the next line it names ch1. The record's
    // state, tick clock and target stay as they are, so ch1 goes on where ch2 was.
    const int i = SlotIndexOf(ws, ch2);
    chws->character = ch1;

    CarryingData* d = i >= 0 ? &mc->carryingDatas[static_cast<size_t>(i)] : nullptr;
    if (d) {
        // The merged carrier takes the stack at the same local places.
        platform::Transform* root = StackRoot(ch1);
        for (auto it = d->getMaterials.rbegin(); it != d->getMaterials.rend(); ++it)
            if (platform::Transform* t = MaterialTransform(*it)) t->SetParent(root, false);
    }

    if (ch1->agent) {
        ch1->agent->SetEnabled(true);
        if (ch2->agent) ch1->agent->SetDestination(ch2->agent->GetDestination());
    }
    if (platform::Transform* t = TransformOf(ch1)) t->SetParent(chws->spotTransform, true);

    if (d) {
        // The update plays an animation only on a change of state, so a carrier that joins in the
        // middle of one needs the matching animation and speed set here.
        switch (d->carryState) {
        case CarryState::GetMaterial:
            Play(ch1, walkHash);
            SetSpeedFloat(ch1, 0.0f);
            break;
        case CarryState::Carry:
            Play(ch1, carryHash);
            SetAgentSpeed(ch1, WalkingSpeed(ch1));
            SetSpeedFloat(ch1, ch1->additionalSpeed + 1.0f);
            break;
        case CarryState::GiveMaterial:
            Play(ch1, carryHash);
            SetSpeedFloat(ch1, 0.0f);
            break;
        case CarryState::Return:
            Play(ch1, walkHash);
            SetAgentSpeed(ch1, WalkingSpeed(ch1));
            SetSpeedFloat(ch1, ch1->additionalSpeed + 1.0f);
            break;
        }
    }

    ch1->currentWorkSpot = ws;
    ch2->currentWorkSpot = nullptr;
    if (ch2->agent) ch2->agent->SetEnabled(false);
}

// --- Per frame -----------------------------------------------------------------------------------

void MaterialCarryingSystem::UpdateCarryCharacterMovement(MaterialCarryingSpotGroup& group, float deltaTime) {
    WorkSpotComponent* ws = group.data1;
    MaterialCarryingComponent* mc = group.data2;
    const size_t count = ws->characterWorkingSpots.size();
    for (size_t i = 0; i < count; ++i) {
        CharacterComponent* ch = ws->characterWorkingSpots[i].character;
        // A carrier the mesh does not hold stands still, clocks and state kept.
        if (!ch || !ch->agent || ch->agent->PathStatus() == platform::NavMeshPathStatus::PathInvalid)
            continue;
        CarryingData& d = mc->carryingDatas[i];
        switch (d.carryState) {
        case CarryState::GetMaterial:
            LoadOne(group, i, ch, deltaTime);
            break;
        case CarryState::Carry:
            if (!mc->targetGiveSpot) break;
            if (!Arrived(ch, mc->targetGiveSpot)) {
                ch->agent->SetSpeed(WalkingSpeed(ch));
                ch->agent->SetDestination(d.targetPos);
            } else {
                ch->agent->SetSpeed(0.0f);
                d.carryState = CarryState::GiveMaterial;
                SetSpeedFloat(ch, 0.0f);
            }
            break;
        case CarryState::GiveMaterial:
            // One hand-over per post and frame: later slots wait for the next frame.
            if (UnloadOne(group, i, ch, deltaTime)) return;
            break;
        case CarryState::Return:
            if (!mc->targetGetSpot) break;
            if (!Arrived(ch, mc->targetGetSpot)) {
                ch->agent->SetSpeed(WalkingSpeed(ch));
                ch->agent->SetDestination(d.targetPos);
            } else {
                ch->agent->SetSpeed(0.0f);
                Play(ch, carryHash);
                SetSpeedFloat(ch, 0.0f);
                d.carryState = CarryState::GetMaterial;
            }
            break;
        }
    }
}

void MaterialCarryingSystem::LoadOne(MaterialCarryingSpotGroup& group, size_t slot, CharacterComponent* ch,
                                     float deltaTime) {
    MaterialCarryingComponent* mc = group.data2;
    CarryingData& d = mc->carryingDatas[slot];
    d.timeCount += deltaTime;
    if (d.timeCount < stockMoveInterval) return;
    // The rest is dropped: with frames of 0.04 s the tick falls on the third frame, at 0.12. A
    // long frame still moves one material. The carrier changes state right after such a reset, so
    // its next stop begins with a full interval.
    d.timeCount = 0.0f;

    StockSpotComponent* stock = StockOf(mc->targetGetSpot);
    if (!stock) return;
    existMaterialSpot.clear();
    for (StockSpotPerMaterialType& pile : stock->stockSpots)
        if (!pile.materials.empty()) existMaterialSpot.push_back(&pile);
    // With nothing to take, the carrier waits with what it has, even a part load, and no random
    // number is drawn.
    if (existMaterialSpot.empty()) return;

    // Each non-empty pile is one candidate, whatever its size. The index relies on Range leaving
    // out its upper bound: 3 piles give 0, 1 or 2.
    StockSpotPerMaterialType* pile = existMaterialSpot[static_cast<size_t>(
        platform::Random::Range(0, static_cast<int>(existMaterialSpot.size())))];
    MaterialComponent* m = pile->materials.back();
    d.getMaterials.push_back(m);
    if (platform::Transform* t = MaterialTransform(m)) t->SetParent(StackRoot(ch), true);
    pile->materials.pop_back();

    // Tested after the pop: with maxNumbers 10, going from 10 to 9 raises the event, and so does 9
    // to 8, but 12 to 11 does not. MaterialCreatingSystem answers by ending the wait of the spots
    // that feed this pile.
    if (PileFill(*pile) < stock->maxNumbers)
        gameEvent->onVacantStock.Invoke(mc->targetGetSpot->ToEntity(), pile->materialType);

    // A handler may have grown the post's lists: look the record up again.
    CarryingData& loaded = mc->carryingDatas[slot];
    // The test follows the push, so a tick that gets this far has loaded at least one material:
    // with stockNumber 3 it returns here at 1 and 2, and the carrier sets off at 3.
    if (static_cast<int>(loaded.getMaterials.size()) < ch->stockNumber) return;
    loaded.carryState = CarryState::Carry;
    Play(ch, carryHash);
    SetAgentSpeed(ch, WalkingSpeed(ch));
    DrawTarget(loaded, mc->targetGiveSpot);
    SetSpeedFloat(ch, ch->additionalSpeed + 1.0f);
}

bool MaterialCarryingSystem::UnloadOne(MaterialCarryingSpotGroup& group, size_t slot, CharacterComponent* ch,
                                       float deltaTime) {
    MaterialCarryingComponent* mc = group.data2;
    CarryingData& d = mc->carryingDatas[slot];
    d.timeCount += deltaTime;
    if (d.timeCount < stockMoveInterval) return false;
    d.timeCount = 0.0f;

    // Any pile with room lets the load go; the stock files each material under its own type.
    bool room = false;
    if (StockSpotComponent* stock = StockOf(mc->targetGiveSpot))
        for (const StockSpotPerMaterialType& pile : stock->stockSpots)
            if (PileFill(pile) < stock->maxNumbers) {
                room = true;
                break;
            }
    if (room && !d.getMaterials.empty()) {
        MaterialComponent* m = d.getMaterials.back();
        if (platform::Transform* t = MaterialTransform(m)) t->SetParent(nullptr, true);
        gameEvent->onSpawnMaterial.Invoke(mc->targetGiveSpot->ToEntity(), m);
        // The reference d may no longer be valid after the event, so the record is fetched again.
        // The pop checks that m is still on top, since a handler may have changed or emptied the
        // load, as OnFinishWorking does.
        CarryingData& given = mc->carryingDatas[slot];
        if (!given.getMaterials.empty() && given.getMaterials.back() == m) given.getMaterials.pop_back();
        return true;
    }
    if (!d.getMaterials.empty()) return false; // every pile full: wait with the load
    // Reached with an empty load, one tick after the last hand-over: a load of 3 goes at about
    // 0.1, 0.2 and 0.3 s, and the carrier turns back at about 0.4 s.
    d.carryState = CarryState::Return;
    DrawTarget(d, mc->targetGetSpot);
    Play(ch, walkHash);
    SetSpeedFloat(ch, ch->additionalSpeed + 1.0f);
    return false;
}

void MaterialCarryingSystem::UpdateGetMaterialMovement(MaterialCarryingSpotGroup& group, float deltaTime) {
    WorkSpotComponent* ws = group.data1;
    MaterialCarryingComponent* mc = group.data2;
    const ResourcesData* resources = gameStat->resourceData;
    for (size_t i = 0; i < mc->carryingDatas.size(); ++i) {
        CarryingData& d = mc->carryingDatas[i];
        CharacterComponent* ch =
            i < ws->characterWorkingSpots.size() ? ws->characterWorkingSpots[i].character : nullptr;
        platform::Transform* root = ch ? StackRoot(ch) : nullptr;
        for (size_t k = d.getMaterials.size(); k-- > 0;) {
            MaterialComponent* m = d.getMaterials[k];
            m->moveTimeCount += deltaTime;
            platform::Transform* t = MaterialTransform(m);
            if (!t) continue;
            if (root && t->parent != root) t->SetParent(root, true);
            const glm::vec3 target(0.0f, stockHeight * static_cast<float>(k), 0.0f);
            // Without the curve asset the material settles at once.
            const float s =
                resources ? resources->easeInOut.Evaluate(m->moveTimeCount / materialMovePeriod) : 1.0f;
            // Starts from the current position, not from where the move began, so s is the share
            // of the remaining way covered in this frame: half of it at 0.5, and at 1 the material
            // sits in place.
            t->localPosition = platform::SlerpVector(t->localPosition, target, s);
            t->localRotation = platform::Slerp(t->localRotation, targetRotation, s);
        }
    }
}
