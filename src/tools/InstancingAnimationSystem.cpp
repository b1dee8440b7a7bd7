/*
 * Reacts to two game events: one stamps the current level time on a renderer, the other shows one
 * renderer of a set and stamps it the same way. Both go through a single shared property block,
 * which is refilled for each renderer.
 */
#include "tools/InstancingAnimationSystem.h"

#include "game/GameEvent.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/time/Time.h"

void InstancingAnimationSystem::SetupEvents() {
    // Both handlers capture this, so the system has to stay alive as long as the event can fire.
    gameEvent->onUpdateInstancingDeltaTime +=
        [this](platform::MeshRenderer* r) { OnUpdateInstancingDeltaTime(r); };
    gameEvent->onPlayInstancingAnimation +=
        [this](const std::vector<platform::MeshRenderer*>& renderers, int index) {
            OnPlayInstancingAnimation(renderers, index);
        };
}

void InstancingAnimationSystem::OnUpdateInstancingDeltaTime(platform::MeshRenderer* meshRenderer) {
    if (!meshRenderer) return;
    // The renderer's own block is read first, so that writing it back keeps its other properties
    // and replaces only the time.
    meshRenderer->GetPropertyBlock(materialBlock);
    materialBlock.SetFloat(shaderDeltaTimeHash, platform::Time::timeSinceLevelLoad);
    meshRenderer->SetPropertyBlock(materialBlock);
}

void InstancingAnimationSystem::OnPlayInstancingAnimation(
    const std::vector<platform::MeshRenderer*>& meshRenderers, int index) {
    for (size_t k = 0; k < meshRenderers.size(); ++k) {
        platform::MeshRenderer* renderer = meshRenderers[k];
        if (!renderer) continue;
        // Null entries still count as positions, and an index outside the list, such as -1, hides
        // every renderer.
        const bool shown = static_cast<int>(k) == index;
        renderer->gameObject->SetActive(shown);
        if (shown) OnUpdateInstancingDeltaTime(renderer);
    }
}
