#pragma once

#include "platform/scene/Scene.h"

namespace platform {

// Copies a template subtree (the object, its children, their behaviours and everything those own)
// into a running scene. References that point inside the template are remapped to the copy;
// references to anything else are kept. The copy's behaviours wake once the whole copy is wired.
SceneObject* Instantiate(const SceneObject& original, Scene& into, Transform* parent = nullptr,
                         bool worldPositionStays = false);

} // namespace platform
