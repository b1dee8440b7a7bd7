/*
 * Owns the running scene and drives it frame by frame. A scene arrives at once through SetScene,
 * or by name through LoadScene, whose request waits for the next Frame; both paths stop the
 * running routines and meet in Activate. Frame settles a pending request, advances the clock and
 * then calls the phases in a fixed order.
 */
#include "platform/Engine.h"

#include "platform/time/Time.h"

#include <stdexcept>

namespace platform {

Engine* Engine::current = nullptr;

Engine::Engine() {
    current = this;
}

Engine::~Engine() {
    // Routines go before the scene, because a suspended one may hold pointers to its objects.
    routines.StopAll();
    scene.reset();
    // A newer engine may have taken over the pointer, and then it must stay.
    if (current == this) current = nullptr;
}

Scene& Engine::SetScene(std::unique_ptr<Scene> next) {
    // Routines belong to the scene that started them.
    routines.StopAll();
    return Activate(std::move(next));
}

Scene& Engine::Activate(std::unique_ptr<Scene> next) {
    scene = std::move(next);
    scene->running = true;
    Time::timeSinceLevelLoad = 0.0f;
    for (auto& hook : sceneLoaded)
        hook(*scene);
    return *scene;
}

void Engine::LoadScene(const std::string& name) {
    // A second request before the next frame replaces the first, and an empty name cancels it.
    pendingScene = name;
}

void Engine::ReplacePendingScene() {
    std::string name = std::move(pendingScene);
    // Cleared before the factory runs, so a failed load is not retried every frame.
    pendingScene.clear();
    if (!sceneFactory)
        throw std::runtime_error("Engine::LoadScene: no scene factory installed for '" + name + "'");
    // The old scene's routines end before the new scene is built, so routines that the new
    // scene's Awake starts survive the switch.
    routines.StopAll();
    auto next = sceneFactory(name);
    if (!next) throw std::runtime_error("Engine::LoadScene: scene '" + name + "' could not be loaded");
    Activate(std::move(next));
}

void Engine::Frame(float unscaledDeltaTime) {
    if (!pendingScene.empty()) ReplacePendingScene();

    Time::unscaledDeltaTime = unscaledDeltaTime;
    // At a timeScale of 0 the delta is 0, yet the phases still run and frameCount still grows.
    Time::deltaTime = unscaledDeltaTime * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::timeSinceLevelLoad += Time::deltaTime;
    ++Time::frameCount;
    const float dt = Time::deltaTime;

    for (auto& step : frameStart)
        step();
    for (auto& phase : inputPhase)
        phase();
    if (scene) scene->Update();
    routines.StepNextFrame();
    for (auto& phase : animationPhase)
        phase(dt);
    for (auto& phase : navigationPhase)
        phase(dt);
    if (scene) scene->LateUpdate();
    for (auto& phase : renderPhase)
        phase();
    routines.StepEndOfFrame();
}

RoutineHandle StartRoutine(Routine routine) {
    if (!Engine::current) throw std::logic_error("StartRoutine: no engine is running");
    return Engine::current->routines.Start(std::move(routine));
}

} // namespace platform
