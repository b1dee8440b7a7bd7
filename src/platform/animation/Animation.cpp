#include "platform/animation/Animation.h"

#include "platform/Engine.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/scene/TypeRegistry.h"

#include <memory>

namespace platform {

void RegisterAnimationTypes() {
    BehaviourRegistry::Register<Animator>("Animator");
    DataAssetRegistry::Register<AnimatorController>("AnimatorController");
    BehaviourRegistry::Register<LegacyAnimation>("LegacyAnimation");
    DataAssetRegistry::Register<AnimationClip>("AnimationClip");
}

namespace {

// The scene's animators, found once each: behaviours are only ever added while a scene runs.
struct AnimatorList {
    const Scene* scene = nullptr;
    size_t scanned = 0;
    std::vector<Animator*> animators;
    unsigned generation = 0; // changes with every reset

    void Reset(const Scene* s) {
        scene = s;
        scanned = 0;
        animators.clear();
        ++generation;
    }
    void Refresh(const Scene& s) {
        if (scene != &s) Reset(&s);
        const auto& all = s.Behaviours();
        for (; scanned < all.size(); ++scanned)
            if (auto* a = dynamic_cast<Animator*>(all[scanned])) animators.push_back(a);
    }
};

} // namespace

void InstallAnimation(Engine& engine) {
    // Shared by the phase and the scene-loaded hook, which drops a replaced scene's list.
    auto list = std::make_shared<AnimatorList>();
    engine.sceneLoaded.push_back([list](Scene& s) { list->Reset(&s); });
    engine.animationPhase.push_back([list, &engine](float dt) {
        Scene* scene = engine.ActiveScene();
        if (!scene || !scene->running) return;
        list->Refresh(*scene);
        const size_t count = list->animators.size();
        const unsigned generation = list->generation;
        for (size_t i = 0; i < count; ++i) {
            Animator* a = list->animators[i];
            if (a->IsActiveAndEnabled()) a->Advance(dt);
            // A handler replaced the scene: the rest of the list died with the old one.
            if (list->generation != generation) return;
        }
    });
}

} // namespace platform
