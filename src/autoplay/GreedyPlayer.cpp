#include "autoplay/GreedyPlayer.h"

#include <algorithm>

namespace {

constexpr int triesBeforeBlock = 3;
constexpr double blockSeconds = 15.0;
// A worker flies to its slot for 0.4 s before it shows as working; a spot sent one is taken as
// staffed for a little longer than that.
constexpr double staffedSeconds = 1.0;

// Screen offsets tried one after the other when a move did nothing: into the object, then
// towards the camera.
glm::vec2 Nudge(int attempt) {
    static const glm::vec2 offsets[] = {{0, 0}, {0, 18}, {0, -14}, {16, 8}, {-16, 8}};
    return offsets[attempt % 5];
}

// The point to touch on the attempt-th try at an object shown at `at`.
glm::vec2 Aim(const GameView& view, glm::vec2 at, int attempt) {
    const glm::vec2 p = at + Nudge(attempt);
    return view.Reachable(p) ? p : at;
}

int KindWeight(const ViewWorkSpot& spot) {
    if (spot.Making()) return 30; // money and material
    if (spot.kind == "carry") return 20;
    if (spot.kind == "build") return 10;
    return 0;
}

GreedyPlayer::Action Tap(glm::vec2 at, std::string what) {
    GreedyPlayer::Action a;
    a.kind = GreedyPlayer::Action::Kind::Tap;
    a.from = at;
    a.what = std::move(what);
    return a;
}

GreedyPlayer::Action Drag(glm::vec2 from, glm::vec2 to, std::string what) {
    GreedyPlayer::Action a;
    a.kind = GreedyPlayer::Action::Kind::Drag;
    a.from = from;
    a.to = to;
    a.what = std::move(what);
    return a;
}

} // namespace

bool GreedyPlayer::Allow(const std::string& key, double now) {
    Tries& t = blocked[key];
    if (t.blockedUntil > now) return false;
    if (key == lastKey) {
        ++repeats;
    } else {
        lastKey = key;
        repeats = 0;
    }
    if (repeats >= triesBeforeBlock) {
        t.blockedUntil = now + blockSeconds;
        repeats = 0;
        lastKey.clear();
        return false;
    }
    return true;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Unlock(const GameView& view, double money, double now) {
    for (size_t i = 0; i < view.locks.size(); ++i) {
        const ViewLock& lock = view.locks[i];
        if (lock.type != "Money" || !lock.locked || lock.opening || money < static_cast<double>(lock.price) ||
            !view.Reachable(lock.screen))
            continue;
        // The money text counts up and down for a moment after each change: a tap while it still
        // moves is not a failed try.
        const ViewUi* shown = view.Ui(moneyText);
        const std::string key = "unlock " + std::to_string(i) + " " + (shown ? shown->text : "");
        if (!Allow(key, now)) continue;
        return Tap(Aim(view, lock.screen, Attempt()), "unlock for $ " + std::to_string(lock.price));
    }
    return std::nullopt;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Place(const GameView& view, double now) {
    const ViewCharacter* best = nullptr;
    for (const ViewCharacter& ch : view.characters)
        if (ch.state == "Free" && view.Reachable(ch.screen) && (!best || ch.level > best->level)) best = &ch;
    if (!best) return std::nullopt;

    const ViewWorkSpot* target = nullptr;
    int targetScore = 0;
    for (const ViewWorkSpot& spot : view.workSpots) {
        if (spot.locked || spot.freeSlots <= 0 || !view.Reachable(spot.screen)) continue;
        auto sent = placedAt.find(spot.ID);
        const bool staffed =
            spot.working > 0 || (sent != placedAt.end() && now - sent->second < staffedSeconds);
        const int score = (staffed ? 0 : 100) + KindWeight(spot) - 2 * spot.working;
        if (!target || score > targetScore) {
            target = &spot;
            targetScore = score;
        }
    }
    if (!target) return std::nullopt;
    // A worker that lands takes its slot at once: a drop that leaves the spot as it was missed.
    const std::string key = "place " + std::to_string(target->ID) + " " + std::to_string(target->freeSlots) +
                            " " + std::to_string(target->working);
    if (!Allow(key, now)) return std::nullopt;
    placedAt[target->ID] = now;
    return Drag(best->screen, Aim(view, target->screen, Attempt()),
                "put a level-" + std::to_string(best->level) + " worker on " + target->kind + " spot " +
                    std::to_string(target->ID));
}

std::optional<GreedyPlayer::Action> GreedyPlayer::MergeIntoWorker(const GameView& view, double now) {
    // The highest level first: it makes the best worker.
    const ViewCharacter* freeOne = nullptr;
    const ViewCharacter* worker = nullptr;
    for (const ViewCharacter& ch : view.characters) {
        if (ch.state != "Free" || ch.level < 0 || ch.level + 1 >= view.levels || !view.Reachable(ch.screen))
            continue;
        if (freeOne && ch.level <= freeOne->level) continue;
        for (const ViewCharacter& w : view.characters)
            if (w.state == "Work" && w.level == ch.level && view.Reachable(w.screen)) {
                freeOne = &ch;
                worker = &w;
                break;
            }
    }
    if (!freeOne) return std::nullopt;
    // A merge into a worker changes who works at these two levels; new workers bought meanwhile
    // do not make a missed drop a new move.
    int working = 0;
    for (const ViewCharacter& ch : view.characters)
        working += ch.state == "Work" && (ch.level == freeOne->level || ch.level == freeOne->level + 1)
                       ? 1 + 1000 * (ch.level - freeOne->level)
                       : 0;
    const std::string key =
        "merge into worker " + std::to_string(freeOne->level) + " " + std::to_string(working);
    if (!Allow(key, now)) return std::nullopt;
    return Drag(freeOne->screen, Aim(view, worker->screen, Attempt()),
                "merge a level-" + std::to_string(freeOne->level) + " worker into a working one");
}

bool GreedyPlayer::SavingForLock(const GameView& view, double money) const {
    const double income = view.AmountOf(incomeText);
    if (!(income > 0.0)) return false;
    for (const ViewLock& lock : view.locks) {
        if (lock.type != "Money" || !lock.locked || lock.opening) continue;
        const double missing = static_cast<double>(lock.price) - money;
        if (missing > 0.0 && missing / income <= saveForLockSeconds) return true;
    }
    return false;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Decide(const GameView& view, double now) {
    const double money = view.AmountOf(moneyText);
    if (auto a = Unlock(view, money, now)) return a;
    if (auto a = Place(view, now)) return a;
    if (const ViewUi* merge = view.Ui(mergeButton); merge && merge->interactable)
        return Tap(merge->Middle(), "press the merge button");
    if (auto a = MergeIntoWorker(view, now)) return a;
    if (const ViewUi* add = view.Ui(addWorkerButton); add && add->interactable && !SavingForLock(view, money))
        return Tap(add->Middle(), "buy a worker");
    return std::nullopt;
}
