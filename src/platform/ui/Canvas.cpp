/*
 * Finds the outermost canvas by walking to the root: each canvas met replaces the last, and a
 * disabled one yields null.
 */
#include "platform/ui/Canvas.h"

#include "platform/scene/SceneObject.h"

namespace platform {

Canvas* Canvas::RootOf(const SceneObject& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.transform; t; t = t->parent) {
        if (Canvas* c = t->gameObject->GetBehaviour<Canvas>()) {
            if (!c->enabled) return nullptr;
            root = c;
        }
    }
    return root;
}

} // namespace platform
