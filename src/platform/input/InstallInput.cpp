/*
 * Appends one closure that runs the frame's input steps in order, holding the engine by reference
 * and the replay and recorder as plain pointers.
 */
#include "platform/input/InstallInput.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/ReplaySource.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void InstallInput(Engine& engine, ReplaySource* replay, InputRecorder* recorder) {
    engine.inputPhase.push_back([&engine, replay, recorder] {
        if (replay) replay->FeedFrame();
        Input::BeginFrame();
        if (recorder) recorder->RecordFrame();
        // Scene and EventSystem are looked up on each run, so a change of either counts from then
        // on.
        Scene* scene = engine.ActiveScene();
        EventSystem* events = EventSystem::current;
        if (scene && scene->running && events && events->gameObject && events->gameObject->scene == scene &&
            events->IsActiveAndEnabled())
            events->Process();
    });
}

} // namespace platform
