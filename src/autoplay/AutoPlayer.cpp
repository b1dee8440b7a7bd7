#include "autoplay/AutoPlayer.h"

#include "autoplay/GameView.h"
#include "platform/input/Input.h"

AutoPlayer::AutoPlayer(std::string strategyName) : strategy(std::move(strategyName)) {}

bool AutoPlayer::Knows(std::string_view name) {
    return name == "greedy";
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
    gesture = action->kind == GreedyPlayer::Action::Kind::Tap
                  ? Gesture::Tap(pointer, action->from)
                  : Gesture::Drag(pointer, action->from, action->to, action->moves);
    gestureFrame = 0;
    nextStep = 0;
    ++gestures;
    if (!greedy.Retry()) ++actions;
    if (onAction) onAction(seconds, greedy.Retry() ? action->what + " (again)" : action->what);
}
