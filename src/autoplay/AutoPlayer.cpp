#include "autoplay/AutoPlayer.h"

#include "autoplay/GameView.h"
#include "platform/input/Input.h"

#include <cmath>
#include <numbers>

namespace {

// Kept apart from the seed the game's generator takes, so the two never run in step.
constexpr std::uint32_t casualSalt = 0x9e3779b9u;

} // namespace

AutoPlayer::AutoPlayer(std::string strategyName, std::uint32_t seed)
    : strategy(std::move(strategyName)), casual(strategy == "casual"), random(seed ^ casualSalt) {}

bool AutoPlayer::Knows(std::string_view name) {
    return name == "greedy" || name == "casual";
}

double AutoPlayer::Draw(double low, double high) {
    // From the raw 32-bit draws: the standard distributions differ between libraries, and a seed
    // must give the same run wherever it is built.
    return low + (high - low) * (static_cast<double>(random()) / 4294967296.0);
}

void AutoPlayer::Frame(const platform::Scene& scene, GameMain& main, float dt) {
    seconds += dt;
    if (gesture) {
        Feed();
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    if (casual && seconds < nextMoveAt) return;
    Look(scene, main);
    if (gesture) Feed();
}

void AutoPlayer::Feed() {
    while (nextStep < gesture->steps.size() && gesture->steps[nextStep].frame == gestureFrame)
        platform::Input::Queue(gesture->steps[nextStep++].event);
    ++gestureFrame;
    if (nextStep >= gesture->steps.size()) {
        gesture.reset();
        wait = thinkFrames;
    }
}

void AutoPlayer::Look(const platform::Scene& scene, GameMain& main) {
    const GameView view = GameView::Read(scene, main);
    auto action = greedy.Decide(view, seconds);
    if (!action) {
        wait = idleFrames;
        return;
    }
    // The same pointer a replay feeds: the mouse where it stands in for the finger.
    const int pointer = platform::Input::mouseStandsInForTouch ? platform::InputEvent::mousePointer : 0;
    std::string what = greedy.Retry() ? action->what + " (again)" : action->what;
    glm::vec2 to = action->to;
    if (casual) {
        nextMoveAt = seconds + Draw(casualMinGap, casualMaxGap);
        // Drawn for every drop, slip or not, so one slip does not shift the draws after it.
        const bool drop = action->kind == GreedyPlayer::Action::Kind::Drag && !action->pan;
        const double angle = Draw(0.0, 2.0 * std::numbers::pi);
        const float distance = static_cast<float>(Draw(casualSlipMin, casualSlipMax));
        const bool slip =
            drop && casualSlipOneIn > 0 && random() % static_cast<unsigned>(casualSlipOneIn) == 0;
        const glm::vec2 off = distance * glm::vec2(std::cos(angle), std::sin(angle));
        // A slip lands on the screen: off the edge it falls the other way.
        if (slip && (view.Reachable(to + off) || view.Reachable(to - off))) {
            to += view.Reachable(to + off) ? off : -off;
            what += " (slipped " + std::to_string(static_cast<int>(distance)) + " px off)";
        }
    }
    gesture = action->kind == GreedyPlayer::Action::Kind::Tap
                  ? Gesture::Tap(pointer, action->from)
                  : Gesture::Drag(pointer, action->from, to, action->moves);
    gestureFrame = 0;
    nextStep = 0;
    ++gestures;
    if (!greedy.Retry()) ++actions;
    if (onAction) onAction(seconds, what);
}
