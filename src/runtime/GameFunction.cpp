/*
 * Fills the two replaceable spawn factories with defaults that copy a template into a scene.
 * Without a parent to decide it, a copy goes where TargetScene says: the scene set on this object
 * first, then the engine's running one.
 */
#include "runtime/GameFunction.h"

#include "core/EntityComponent.h"
#include "platform/Engine.h"
#include "platform/scene/Template.h"

#include <stdexcept>

namespace Tamsel {

GameFunction::GameFunction() {
    // Both lambdas hold this object's address, so they are good only while it lives.
    onSpawnEntityFromPool = [this](EntityComponent* prefab) { return DefaultSpawnEntity(prefab); };
    onSpawnGameObjectFromPool = [this](platform::SceneObject* prefab, platform::Transform* parent) {
        return DefaultSpawnGameObject(prefab, parent);
    };
}

platform::Scene& GameFunction::TargetScene() const {
    if (scene) return *scene;
    if (platform::Engine::current && platform::Engine::current->ActiveScene())
        return *platform::Engine::current->ActiveScene();
    throw std::logic_error("GameFunction has no scene to spawn into");
}

Entity* GameFunction::DefaultSpawnEntity(EntityComponent* prefab) {
    if (!prefab || !prefab->gameObject) throw std::invalid_argument("spawn from a missing entity template");
    platform::SceneObject* copy = platform::Instantiate(*prefab->gameObject, TargetScene());
    // The copy's root corresponds to the template's object, so it carries the copied EntityComponent.
    return copy->GetBehaviour<EntityComponent>()->ToEntity();
}

platform::SceneObject* GameFunction::DefaultSpawnGameObject(platform::SceneObject* prefab,
                                                            platform::Transform* parent) {
    if (!prefab) throw std::invalid_argument("spawn from a missing template");
    // A parent that is in a scene decides the target. A parent outside one falls back to
    // TargetScene, which can throw even though a parent was given.
    platform::Scene& into = parent && parent->gameObject->scene ? *parent->gameObject->scene : TargetScene();
    return platform::Instantiate(*prefab, into, parent);
}

} // namespace Tamsel
