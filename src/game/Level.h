#pragma once

#include "core/EntityComponent.h"
#include "game/Area.h"
#include "platform/scene/SceneBehaviour.h"

#include <vector>

// The root of a level template.
class Level : public platform::SceneBehaviour {
public:
    std::vector<Tamsel::EntityComponent*> levelEntities; // become entities at start-up, in this order
    Area* initArea = nullptr;                            // where the camera starts

    template <class V>
    void Fields(V& v) {
        v("levelEntities", levelEntities);
        v("initArea", initArea);
    }
};
