#pragma once

#include "core/EntityComponent.h"
#include "platform/animation/Animator.h"
#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/Transform.h"
#include "production/GraphicPerBreakType.h"

#include <vector>

// A breakable object of a material creating slot (tree, rock, vein).
class BreakMaterial : public platform::SceneBehaviour {
public:
    platform::Animator* animator = nullptr; // states "Damage" and "Reproduce"
    Tamsel::EntityComponent* damageEffectPrefab = nullptr;
    platform::Transform* damageEffectSpawnRoot = nullptr;
    std::vector<GraphicPerBreakType> graphics;

    // Shows exactly the graphics of that stage.
    void OnSetGraphic(BreakType breakType) {
        for (auto& g : graphics)
            if (g.graphic) g.graphic->SetActive(g.breakType == breakType);
    }

    template <class V>
    void Fields(V& v) {
        v("animator", animator);
        v("damageEffectPrefab", damageEffectPrefab);
        v("damageEffectSpawnRoot", damageEffectSpawnRoot);
        v("graphics", graphics);
    }
};
