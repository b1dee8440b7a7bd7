#pragma once

#include "platform/routines/RoutineRunner.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One thread's engine: the running scene, the engine routine runner and the frame loop.
// Subsystems plug into the frame's phases; windowed play adds input and rendering.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose frames are running on this thread (the last one constructed).
    static Engine* current;

    RoutineRunner routines;

    // Frame phases, in frame order: input, behaviours, next-frame routines, animators,
    // navigation, late update, render, end-of-frame routines.
    // frameStart runs first, once the frame clock has advanced (asynchronous loads complete there).
    std::vector<std::function<void()>> frameStart;
    std::vector<std::function<void()>> inputPhase;
    std::vector<std::function<void(float)>> animationPhase;
    std::vector<std::function<void(float)>> navigationPhase;
    std::vector<std::function<void()>> renderPhase;
    // Called after a scene became the running one (navigation meshes, physics caches, ...).
    std::vector<std::function<void(Scene&)>> sceneLoaded;

    // Builds a scene by name for LoadScene; the content loader installs it.
    std::function<std::unique_ptr<Scene>(const std::string&)> sceneFactory;

    Scene* ActiveScene() const { return scene.get(); }
    // Makes a scene the running one at once (tests, boot).
    Scene& SetScene(std::unique_ptr<Scene> next);
    // Replaces the running scene at the start of the next frame, like a scene load request.
    void LoadScene(const std::string& name);
    bool HasPendingLoad() const { return !pendingScene.empty(); }

    // Asks the loop to stop after this frame with an exit code (start-up failures).
    void Quit(int code) {
        quitRequested = true;
        exitCode = code;
    }
    bool QuitRequested() const { return quitRequested; }
    int ExitCode() const { return exitCode; }

    // One frame with the given real (unscaled) delta time.
    void Frame(float unscaledDeltaTime);

private:
    std::unique_ptr<Scene> scene;
    std::string pendingScene;
    bool quitRequested = false;
    int exitCode = 0;

    void ReplacePendingScene();
    Scene& Activate(std::unique_ptr<Scene> next);
};

// Starts a routine on the current engine's runner.
RoutineHandle StartRoutine(Routine routine);

} // namespace platform
