/*
 * Runs a short tutorial over the live game and keeps its progress in the saved record, not in the
 * object. On each update Target works out from the record's step and the current world what to
 * point at, and Show or Hide applies the answer to the HintUI. Progress comes from the other side:
 * game events call Finish, which moves the record on by one step and saves it. Targets are looked
 * up afresh on each update, so no pointer to a worker or lock is held between updates.
 */
#include "economy/FirstMinuteHint.h"

#include "characters/CharacterComponent.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "core/EntityManager.h"
#include "economy/HintUI.h"
#include "economy/LockType.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradeType.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Screen.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialType.h"
#include "shell/SaveData.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the main camera shows the middle of the entity (its collider's, else its position); none
// off the screen or behind the camera.
std::optional<glm::vec2> OnScreen(const GameStat& stat, const Tamsel::Entity* entity) {
    if (!stat.mainCamera || !entity) return std::nullopt;
    const platform::Collider* collider = entity->gameObject->GetBehaviour<platform::Collider>();
    const glm::vec3 middle = collider ? collider->GetBounds().center : entity->transform->GetPosition();
    const glm::vec3 s = stat.mainCamera->WorldToScreenPoint(middle);
    // z is the depth in front of the camera. The far edges are exclusive: at a width of 1080, x
    // 1079 is on the screen and 1080 is off it.
    if (s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x >= static_cast<float>(platform::Screen::width) ||
        s.y >= static_cast<float>(platform::Screen::height))
        return std::nullopt;
    return glm::vec2(s.x, s.y);
}

std::optional<HintTarget> AddWorkerButton(GameStat& stat, const char* words) {
    const UpgradeButton* add = stat.GetUpgradeButton(UpgradeType::AddCharacter);
    // A button hidden by itself or by a parent gives no hint, so the pointer never marks an empty
    // place.
    if (!add || !add->button || !add->button->gameObject->ActiveInHierarchy()) return std::nullopt;
    const auto* rect = add->button->gameObject->GetBehaviour<platform::RectTransform>();
    if (!rect) return std::nullopt;
    const platform::Rect r = rect->GetScreenRect();
    // Inside the button, right of its words: above it stands the income button, which the
    // pointer must not seem to show.
    return HintTarget{"AddWorkerButton", words, {r.x + r.width * 0.82f, r.y + r.height * 0.5f}};
}

CharacterComponent* FirstFreeWorker(const GameStat& stat) {
    // Both tests must hold: the state is Free and no work spot is assigned.
    for (CharacterComponent* ch : stat.characterComponents)
        if (ch && ch->currentState == CharacterState::Free && !ch->currentWorkSpot) return ch;
    return nullptr;
}

bool HasFreeSlot(const WorkSpotComponent& ws) {
    return std::any_of(ws.characterWorkingSpots.begin(), ws.characterWorkingSpots.end(),
                       [](const CharacterWorkingSpot& slot) { return !slot.isLock && !slot.character; });
}

// A creating spot with room, a tree's before any other; none when every one is full or shut.
Tamsel::Entity* SpotForNewWorker(Tamsel::EntityManager& entityManager) {
    Tamsel::Entity* wood = nullptr;
    Tamsel::Entity* other = nullptr;
    entityManager.Foreach<WorkSpotGroup>([&](WorkSpotGroup& group) {
        const auto* making = group.entity->GetComponent<MaterialCreatingComponent>();
        const auto* lock = group.entity->GetComponent<ObjectLockComponent>();
        // A lock marked isParts does not shut the spot; any other closed lock does.
        if (!making || (lock && !lock->isParts && lock->isLock) || !HasFreeSlot(*group.data1)) return;
        // pick is a reference to one of the two results, so each keeps the first match of its
        // sort. With groups in the order other, wood, wood, the second group is returned.
        Tamsel::Entity*& pick = making->materialType == MaterialType::wood ? wood : other;
        if (!pick) pick = group.entity;
    });
    return wood ? wood : other;
}

// Two free workers of one kind that merges on, in spawn order.
std::pair<CharacterComponent*, CharacterComponent*> MergePair(const GameStat& stat) {
    const auto& workers = stat.characterComponents;
    for (size_t i = 0; i < workers.size(); ++i) {
        CharacterComponent* a = workers[i];
        // A kind without a next level cannot merge, so it never leads a pair; b needs no such test
        // because it shares a's kind.
        if (!a || !IsMergeCandidate(a) || a->currentState != CharacterState::Free ||
            !HasNextLevel(a->characterType))
            continue;
        // Starting after i avoids pairing a worker with itself. For kinds A, B, B, A the result is
        // the first and the last worker, since the earliest a wins.
        for (size_t j = i + 1; j < workers.size(); ++j) {
            CharacterComponent* b = workers[j];
            if (b && b->characterType == a->characterType && IsMergeCandidate(b) &&
                b->currentState == CharacterState::Free)
                return {a, b};
        }
    }
    return {nullptr, nullptr};
}

std::optional<HintTarget> Drag(const GameStat& stat, const Tamsel::Entity* from, const Tamsel::Entity* to,
                               const char* target, const char* words) {
    const auto start = OnScreen(stat, from), end = OnScreen(stat, to);
    // A drag needs both ends in view; with one missing, nothing is shown.
    if (!start || !end) return std::nullopt;
    HintTarget t{target, words, *end};
    t.drag = true;
    t.from = *start;
    return t;
}

} // namespace

std::unique_ptr<FirstMinuteHint> FirstMinuteHint::In(platform::Scene& scene) {
    return std::make_unique<FirstMinuteHint>(scene.FindBehaviour<HintUI>(true));
}

void FirstMinuteHint::SetupEvents() {
    // Events may come in any order. Finish drops those that do not belong to the current step, so
    // a merge during PutWorker leaves the step alone.
    Tamsel::GameEvent& e = *gameEvent;
    e.onAddCharacterButtonPushed += [this] { Finish(HintStep::AddWorker); };
    e.onCharacterPutFreeWorkSpot += [this](CharacterComponent*, WorkSpotComponent*, CharacterWorkingSpot*) {
        Finish(HintStep::PutWorker);
    };
    e.onCharacterMerged += [this] { Finish(HintStep::Merge); };
    e.onAlternateWorking += [this](CharacterComponent*, CharacterComponent*, WorkSpotComponent*,
                                   CharacterWorkingSpot*) { Finish(HintStep::Merge); };
    e.onUnlockObjectByMoney += [this](int) { Finish(HintStep::Unlock); };
}

void FirstMinuteHint::OnLoaded() {
    SaveData* record = gameStat->saveData;
    if (record && Step() == HintStep::AddWorker) {
        bool lockOpen = false;
        entityManager->Foreach<ObjectLockGroup>(
            [&](ObjectLockGroup& group) { lockOpen |= !group.data1->isLock; });
        // Any one sign of earlier play is enough. This runs before the OnUpdate below, so such a
        // player never sees the pointer, not even at the start.
        if (record->humanLevel > 0 || record->incomeLevel > 0 || lockOpen) {
            record->hintStep = static_cast<int>(HintStep::Done);
            gameStat->SaveRecord();
        }
    }
    // On the screen as it fades in, as the start's dump lists it.
    OnUpdate(0.0f);
}

HintStep FirstMinuteHint::Step() const {
    const SaveData* record = gameStat ? gameStat->saveData : nullptr;
    if (!record) return HintStep::Done;
    return static_cast<HintStep>(std::clamp(record->hintStep, 0, static_cast<int>(HintStep::Done)));
}

void FirstMinuteHint::Finish(HintStep step) {
    // Step reports Done when there is no record, so past this line saveData is not null.
    if (Step() != step || step == HintStep::Done) return;
    gameStat->saveData->hintStep = static_cast<int>(step) + 1;
    gameStat->SaveRecord();
    // The next step's movement starts from its beginning, not partway through.
    clock = 0.0f;
}

void FirstMinuteHint::OnUpdate(float deltaTime) {
    // Every lock bought another way: the last step has nothing left to show.
    if (Step() == HintStep::Unlock && !FirstLockForSale(*entityManager)) Finish(HintStep::Unlock);
    const std::optional<HintTarget> target = Target(*gameStat, *entityManager);
    if (!target) {
        Hide();
        return;
    }
    // Time counts only while something is shown: after a pause the movement goes on from where it
    // stopped.
    clock += deltaTime;
    Show(*target);
}

ObjectLockComponent* FirstMinuteHint::FirstLockForSale(Tamsel::EntityManager& entityManager) {
    ObjectLockComponent* first = nullptr;
    entityManager.Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        ObjectLockComponent* lock = group.data1;
        const LockKind* kind = FindLockKind(lock->lockType);
        // The walk goes on after a match, so the test of first keeps a later lock from replacing
        // it. Locks that are open, moving or not opened by a price are passed over.
        if (!first && kind && kind->trigger == LockTrigger::price && lock->isLock && !lock->isMoving)
            first = lock;
    });
    return first;
}

std::optional<HintTarget> FirstMinuteHint::Target(GameStat& gameStat, Tamsel::EntityManager& entityManager) {
    const SaveData* record = gameStat.saveData;
    if (!record || record->hintStep >= static_cast<int>(HintStep::Done)) return std::nullopt;
    // The finger is busy with a worker: the pointer would only be in its way.
    if (gameStat.isTouchingCharacter) return std::nullopt;
    std::optional<HintTarget> target =
        StepTarget(gameStat, entityManager, static_cast<HintStep>(std::max(record->hintStep, 0)));
    // The helpers leave step at its default, AddWorker. It is set here from the record, so an
    // AddWorkerButton target shown while waiting for a merge still carries Merge.
    if (target) target->step = static_cast<HintStep>(std::max(record->hintStep, 0));
    return target;
}

std::optional<HintTarget> FirstMinuteHint::StepTarget(GameStat& gameStat,
                                                      Tamsel::EntityManager& entityManager, HintStep step) {
    switch (step) {
    case HintStep::AddWorker:
        return AddWorkerButton(gameStat, "Tap to add a worker");
    case HintStep::PutWorker: {
        const CharacterComponent* worker = FirstFreeWorker(gameStat);
        Tamsel::Entity* spot = SpotForNewWorker(entityManager);
        if (!worker || !spot) return std::nullopt; // still falling, or nowhere to go
        return Drag(gameStat, worker->owner, spot, "WorkSpot", "Drag the worker onto the tree");
    }
    case HintStep::Merge: {
        const auto [a, b] = MergePair(gameStat);
        // Without a pair the player needs more workers first. Pushing the button does not end this
        // step; only a merge or onAlternateWorking does.
        if (!a) return AddWorkerButton(gameStat, "Add another worker");
        return Drag(gameStat, a->owner, b->owner, "Character", "Drop a worker on its twin to merge");
    }
    case HintStep::Unlock: {
        const ObjectLockComponent* lock = FirstLockForSale(entityManager);
        const auto at = lock ? OnScreen(gameStat, lock->owner) : std::nullopt;
        if (!at) return std::nullopt;
        return HintTarget{"Lock", "Tap the lock to open it", *at};
    }
    case HintStep::Done:
        break;
    }
    return std::nullopt;
}

void FirstMinuteHint::Show(const HintTarget& target) {
    if (!hintUI) return;
    HintUI& ui = *hintUI;
    if (ui.shown && !ui.shown->ActiveSelf()) ui.shown->SetActive(true);
    // Set before the pointer is checked, so a HintUI without a pointer still shows the words.
    if (ui.label) ui.label->text = target.words;
    if (!ui.pointer) return;
    glm::vec2 at = target.screen;
    if (target.drag) {
        // Start to end, a rest at the end, and again.
        const float cycle = std::max(ui.dragPeriod + ui.dragPause, 0.01f);
        // The lower bounds keep fmod and the division away from zero. With a dragPeriod of 1.5 and
        // a dragPause of 0.5, clock 2.75 gives 0.75 / 1.5 = 0.5, halfway; clock 3.7 gives 1.7 /
        // 1.5, clamped to 1, which is the rest at the end.
        const float t = std::clamp(std::fmod(clock, cycle) / std::max(ui.dragPeriod, 0.01f), 0.0f, 1.0f);
        // Slow at both ends and fastest in the middle: t 0.25 gives about 0.16, t 0.5 gives 0.5.
        const float eased = t * t * (3.0f - 2.0f * t);
        at = target.from + (target.screen - target.from) * eased;
    } else {
        const float period = std::max(ui.bobPeriod, 0.01f);
        // The absolute value makes one bounce per period, from the target out to bobHeight at half
        // the period and back, without crossing to the other side.
        at.y += ui.bobHeight * std::abs(std::sin(3.14159265f * clock / period));
    }
    ui.pointer->SetScreenPosition(at);
}

void FirstMinuteHint::Hide() {
    if (hintUI && hintUI->shown && hintUI->shown->ActiveSelf()) hintUI->shown->SetActive(false);
}
