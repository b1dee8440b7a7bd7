#include "autoplay/GreedyPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int triesBeforeBlock = 3;
constexpr double blockSeconds = 15.0;
// A worker flies to its slot for 0.4 s before it shows as working; a spot sent one is taken as
// staffed for a little longer than that.
constexpr double staffedSeconds = 1.0;
constexpr int maxCarriersPerPost = 2;
// A swipe that pans the view: steps of this many pixels a frame (past the camera's cut-off).
constexpr float panStep = 40.0f;
constexpr int panMoves = 6;
constexpr float panMargin = 40.0f;    // kept between a target and the screen's edge
constexpr float panClearance = 45.0f; // pixels a swipe keeps away from what a touch would take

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

// Every spot kind has its place here: a kind left out fails the build (-Wswitch), and a name
// the player cannot place fails in SpotKindNamed.
int KindWeight(const ViewWorkSpot& spot) {
    switch (spot.Kind()) {
    case SpotKind::making: // money and material
        return 30;
    case SpotKind::carry:
        return 20;
    case SpotKind::build:
        return 10;
    case SpotKind::none:
        return 0;
    }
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
    // The key holds what the move should change; seen again, the move before changed nothing,
    // whether it came right before or other failing moves came between.
    if (t.attempts >= triesBeforeBlock) {
        t.blockedUntil = now + blockSeconds;
        t.attempts = 0;
        ++t.count;
        return false;
    }
    retry = t.attempts > 0 || t.count > 0;
    repeats = t.attempts++;
    return true;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Unlock(const GameView& view, double money, double now) {
    for (size_t i = 0; i < view.locks.size(); ++i) {
        const ViewLock& lock = view.locks[i];
        if (!lock.ForSale() || !lock.locked || lock.opening || money < static_cast<double>(lock.price))
            continue;
        if (!view.Reachable(lock.screen)) {
            // Just off the screen's side, in this area: a swipe brings it into view.
            const float off = lock.screen.x - view.screenSize.x * 0.5f;
            const bool beside = lock.screen.x < 0.0f || lock.screen.x >= view.screenSize.x;
            if (!beside || lock.screen.y < 0.0f || lock.screen.y >= view.screenSize.y ||
                std::abs(off) > view.screenSize.x)
                continue;
            if (auto pan = Pan(view, off > 0.0f ? -1.0f : 1.0f,
                               "look for the lock at $ " + std::to_string(lock.price), now,
                               "pan to lock " + std::to_string(i) + " " +
                                   std::to_string(static_cast<int>(lock.screen.x))))
                return pan;
            continue;
        }
        // The money text counts up and down for a moment after each change: a tap while it still
        // moves is not a failed try.
        const ViewUi* shown = view.Ui(moneyText);
        const std::string key = "unlock " + std::to_string(i) + " " + (shown ? shown->text : "");
        if (!Allow(key, now)) continue;
        return Tap(Aim(view, lock.screen, Attempt()), "unlock for $ " + std::to_string(lock.price));
    }
    return std::nullopt;
}

namespace {

constexpr float dropClearance = 40.0f; // pixels kept between a drop target and any other worker

// Whether a worker stands still at its spot with no moving worker near it on the screen. A drop
// that lands on a carrier walking by counts as a drop on its post, which always keeps a slot
// free: each such miss would make one more carrier.
bool Stands(const GameView& view, const ViewCharacter& ch) {
    if (ch.state != "Work") return false;
    for (const ViewWorkSpot& spot : view.workSpots)
        if (spot.ID == ch.spot) return spot.Kind() != SpotKind::carry;
    return false;
}

// No worker but those standing at their spots near `at`: a drop lands on whatever is under it.
bool ClearOfWalkers(const GameView& view, glm::vec2 at, const ViewCharacter& held) {
    for (const ViewCharacter& ch : view.characters)
        if (&ch != &held && !Stands(view, ch) && glm::distance(ch.screen, at) < dropClearance) return false;
    return true;
}

bool ClearTarget(const GameView& view, const ViewCharacter& target, const ViewCharacter& held) {
    return Stands(view, target) && ClearOfWalkers(view, target.screen, held);
}

} // namespace

std::vector<const ViewWorkSpot*> GreedyPlayer::RankSpots(const GameView& view, double now) const {
    std::vector<std::pair<int, const ViewWorkSpot*>> scored;
    // Posts and sites have nothing to take until something is made: while no maker works (the
    // drop that sent one may have missed), a free worker is kept for a making spot.
    bool making = false;
    for (const ViewWorkSpot& spot : view.workSpots)
        making = making || (spot.Making() && !spot.locked && spot.working > 0);
    for (const ViewWorkSpot& spot : view.workSpots) {
        if (spot.locked || spot.freeSlots <= 0) continue;
        if (!making && !spot.Making()) continue;
        // A carry post makes room for as many carriers as come; past a few they only queue. Its
        // carriers are those the dump names it for: one walking off has left its slot.
        if (spot.Kind() == SpotKind::carry) {
            int carriers = 0;
            for (const ViewCharacter& ch : view.characters)
                carriers += ch.spot == spot.ID ? 1 : 0;
            if (std::max(carriers, spot.working) >= maxCarriersPerPost) continue;
        }
        auto sent = placedAt.find(spot.ID);
        const bool staffed =
            spot.working > 0 || (sent != placedAt.end() && now - sent->second < staffedSeconds);
        scored.emplace_back((staffed ? 0 : 100) + KindWeight(spot) - 2 * spot.working, &spot);
    }
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<const ViewWorkSpot*> ranked;
    for (auto& [score, spot] : scored)
        ranked.push_back(spot);
    return ranked;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Place(const GameView& view, double now) {
    std::vector<const ViewCharacter*> free;
    for (const ViewCharacter& ch : view.characters)
        if (ch.state == "Free" && ch.screen.y >= 0.0f && ch.screen.y < view.screenSize.y) free.push_back(&ch);
    if (free.empty()) return std::nullopt;

    for (const ViewWorkSpot* target : RankSpots(view, now)) {
        const ViewCharacter* best = nullptr;
        for (const ViewCharacter* ch : free)
            if (view.Reachable(ch->screen) && (!best || ch->level > best->level)) best = ch;
        if (best && view.Reachable(target->screen)) {
            // A carrier walking past the spot would take the drop to its post instead.
            if (!ClearOfWalkers(view, target->screen, *best)) continue;
            // A worker that lands takes its slot at once: a drop that leaves the spot as it was missed.
            const std::string key = "place " + std::to_string(target->ID) + " " +
                                    std::to_string(target->freeSlots) + " " + std::to_string(target->working);
            if (!Allow(key, now)) continue;
            placedAt[target->ID] = now;
            return Drag(best->screen, Aim(view, target->screen, Attempt()),
                        "put a level-" + std::to_string(best->level) + " worker on " + target->kind +
                            " spot " + std::to_string(target->ID));
        }
        // Off the screen, or no free worker on it: swipe the view so both show, when they fit.
        // The view pans sideways only.
        if (target->screen.y < 0.0f || target->screen.y >= view.screenSize.y) continue;
        const ViewCharacter* nearest = nullptr;
        for (const ViewCharacter* ch : free)
            if (!nearest ||
                std::abs(ch->screen.x - target->screen.x) < std::abs(nearest->screen.x - target->screen.x))
                nearest = ch;
        if (std::abs(nearest->screen.x - target->screen.x) > view.screenSize.x - 2.0f * panMargin) continue;
        const float middle = (nearest->screen.x + target->screen.x) * 0.5f;
        if (auto pan = Pan(view, middle < view.screenSize.x * 0.5f ? 1.0f : -1.0f,
                           "look towards " + target->kind + " spot " + std::to_string(target->ID), now,
                           "pan " + std::to_string(target->ID) + " " +
                               std::to_string(static_cast<int>(target->screen.x))))
            return pan;
    }
    return std::nullopt;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Pan(const GameView& view, float direction, std::string what,
                                                      double now, const std::string& key) {
    // A swipe over bare ground: a touch that begins on a worker, spot or lock would take that
    // instead. Each step is longer than the camera's cut-off, so the view follows.
    const float length = panStep * static_cast<float>(panMoves);
    auto clear = [&](glm::vec2 p) {
        if (!view.Reachable(p)) return false;
        for (const ViewCharacter& ch : view.characters)
            if (glm::distance(ch.screen, p) < panClearance) return false;
        for (const ViewWorkSpot& spot : view.workSpots)
            if (glm::distance(spot.screen, p) < panClearance) return false;
        for (const ViewLock& lock : view.locks)
            if (glm::distance(lock.screen, p) < panClearance) return false;
        return true;
    };
    for (float share : {0.5f, 0.42f, 0.58f, 0.34f, 0.66f, 0.26f, 0.74f}) {
        const glm::vec2 from(view.screenSize.x * 0.5f - direction * length * 0.5f, view.screenSize.y * share);
        const glm::vec2 to = from + glm::vec2(direction * length, 0.0f);
        bool ok = true;
        for (int i = 0; i <= panMoves && ok; ++i)
            ok = clear(from + (to - from) * (static_cast<float>(i) / static_cast<float>(panMoves)));
        if (!ok) continue;
        if (!Allow(key, now)) return std::nullopt;
        Action a = Drag(from, to, std::move(what));
        a.moves = panMoves;
        a.pan = true;
        return a;
    }
    return std::nullopt;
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
            if (w.state == "Work" && w.level == ch.level && view.Reachable(w.screen) &&
                ClearTarget(view, w, ch)) {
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

namespace {

// Whether a worker works at a making spot. Builders and carriers are left alone: taking one
// away stops the chain behind it.
bool AtMakingSpot(const GameView& view, const ViewCharacter& ch) {
    for (const ViewWorkSpot& spot : view.workSpots)
        if (spot.ID == ch.spot) return spot.Making();
    return false;
}

} // namespace

std::optional<GreedyPlayer::Action> GreedyPlayer::MergeWorkers(const GameView& view, double now) {
    // The slot it frees must be filled again at once, or a spot may stand empty with no money
    // coming in to buy its next worker: only with a worker to buy.
    const ViewUi* add = view.Ui(addWorkerButton);
    if (!add || !add->interactable) return std::nullopt;
    // The lowest level with two workers at work, as the merge button pairs free ones; the older
    // one is picked up from its slot and dropped on the other.
    for (int level = 0; level + 1 < view.levels; ++level) {
        const ViewCharacter* first = nullptr;
        const ViewCharacter* second = nullptr;
        for (const ViewCharacter& ch : view.characters) {
            if (ch.state != "Work" || ch.level != level || !view.Reachable(ch.screen) ||
                !AtMakingSpot(view, ch))
                continue;
            if (!first) {
                first = &ch;
            } else if (glm::distance(ch.screen, first->screen) > 1.0f) {
                second = &ch;
                break;
            }
        }
        if (!second) continue;
        int working = 0;
        for (const ViewCharacter& ch : view.characters)
            working += ch.state == "Work" && (ch.level == level || ch.level == level + 1)
                           ? 1 + 1000 * (ch.level - level)
                           : 0;
        const std::string key = "merge workers " + std::to_string(level) + " " + std::to_string(working);
        if (!Allow(key, now)) continue;
        return Drag(first->screen, Aim(view, second->screen, Attempt()),
                    "merge two working level-" + std::to_string(level) + " workers");
    }
    return std::nullopt;
}

bool GreedyPlayer::SavingForLock(const GameView& view, double money) const {
    const double income = view.AmountOf(incomeText);
    // What an upgrade costs now: a lock not many times dearer is worth saving for.
    double upgrade = -1.0;
    for (const char* price : {workerPriceText, incomePriceText}) {
        const double p = view.AmountOf(price);
        if (p > 0.0 && (upgrade < 0.0 || p < upgrade)) upgrade = p;
    }
    // Without money coming in, saving waits for ever.
    if (!(income > 0.0)) return false;
    for (const ViewLock& lock : view.locks) {
        if (!lock.ForSale() || !lock.locked || lock.opening) continue;
        const double missing = static_cast<double>(lock.price) - money;
        if (missing <= 0.0) continue;
        if (missing / income <= saveForLockSeconds) return true;
        if (upgrade > 0.0 && static_cast<double>(lock.price) <= saveForLockUpgrades * upgrade) return true;
    }
    return false;
}

std::optional<GreedyPlayer::Action> GreedyPlayer::MoveArea(const GameView& view, double now, int standing) {
    const ViewUi* left = view.Ui(leftAreaButton);
    const ViewUi* right = view.Ui(rightAreaButton);
    if (left && !left->interactable) left = nullptr;
    if (right && !right->interactable) right = nullptr;
    if (!left && !right) return std::nullopt;
    if (arrivedAt < 0.0) arrivedAt = now;
    // Work near enough to reach by a swipe: the spots of the other areas lie screens away.
    bool workHere = false;
    for (const ViewWorkSpot* spot : RankSpots(view, now))
        workHere = workHere || std::abs(spot->screen.x - view.screenSize.x * 0.5f) < view.screenSize.x * 1.5f;
    if (!(standing > 0 && !workHere) && now - arrivedAt < areaVisitSeconds) return std::nullopt;
    // Along the row of areas and back, so every open one is seen in turn.
    if (areaDirection > 0 && !right) areaDirection = -1;
    if (areaDirection < 0 && !left) areaDirection = 1;
    const ViewUi* button = areaDirection > 0 ? right : left;
    const std::string key = "area " + button->name + " " + std::to_string(standing) + " " + button->text;
    if (!Allow(key, now)) return std::nullopt;
    arrivedAt = now;
    return Tap(button->Middle(), "fly to the next area (" + button->text + ")");
}

std::optional<GreedyPlayer::Action> GreedyPlayer::Decide(const GameView& view, double now) {
    retry = false;
    const double money = view.AmountOf(moneyText);
    if (auto a = Unlock(view, money, now)) return a;
    if (auto a = Place(view, now)) return a;
    if (const ViewUi* merge = view.Ui(mergeButton); merge && merge->interactable)
        return Tap(merge->Middle(), "press the merge button");
    if (auto a = MergeIntoWorker(view, now)) return a;
    if (auto a = MergeWorkers(view, now)) return a;
    // Workers standing free that nothing takes are money spent for nothing: a new one is bought
    // only while fewer stand about than there are kinds to merge them up through.
    int standing = 0;
    for (const ViewCharacter& ch : view.characters)
        standing += ch.state == "Free" ? 1 : 0;
    if (auto a = MoveArea(view, now, standing)) return a;
    if (SavingForLock(view, money)) return std::nullopt;
    const ViewUi* add = view.Ui(addWorkerButton);
    const bool workerWanted = add && add->interactable && standing < std::max(view.levels, 2);
    // The income upgrade raises every stroke's pay: bought when it costs no more than a worker,
    // or when a worker would only stand about.
    if (const ViewUi* income = view.Ui(incomeButton); income && income->interactable) {
        const double incomePrice = view.AmountOf(incomePriceText);
        const double workerPrice = view.AmountOf(workerPriceText);
        if (!workerWanted || (incomePrice >= 0.0 && (workerPrice < 0.0 || incomePrice <= workerPrice)))
            return Tap(income->Middle(), "buy an income upgrade");
    }
    if (workerWanted) return Tap(add->Middle(), "buy a worker");
    return std::nullopt;
}
