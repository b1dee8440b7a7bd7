#pragma once

#include <functional>

namespace platform {
class Scene;
class SceneObject;
class Transform;
} // namespace platform

namespace Tamsel {

class Entity;
class EntityComponent;

// The replaceable factories through which all code makes entities and scene objects from templates.
class GameFunction {
public:
    // Template -> a new (or, once the pool is installed, reused) entity, not yet announced.
    std::function<Entity*(EntityComponent* prefab)> onSpawnEntityFromPool;
    // Template scene object -> a copy under `parent`.
    std::function<platform::SceneObject*(platform::SceneObject* prefab, platform::Transform* parent)>
        onSpawnGameObjectFromPool;
    // Where copies without a parent go; null means the engine's running scene.
    platform::Scene* scene = nullptr;

    GameFunction();
    GameFunction(const GameFunction&) = delete;
    GameFunction& operator=(const GameFunction&) = delete;

    // A copy of the template's scene object at the scene root, turned into an entity. Throws
    // std::invalid_argument for a null template.
    Entity* DefaultSpawnEntity(EntityComponent* prefab);
    platform::SceneObject* DefaultSpawnGameObject(platform::SceneObject* prefab, platform::Transform* parent);

    // Throws std::logic_error when there is neither a scene set nor a running engine scene.
    platform::Scene& TargetScene() const;
};

} // namespace Tamsel
