#pragma once

#include "platform/physics/Bounds.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/scene/SceneBehaviour.h"

namespace platform {

// Something drawn. `enabled` (the behaviour's flag) hides it.
class Renderer : public SceneBehaviour {
public:
    // Copies in both directions, like common engines: a caller's block can be reused for many renderers.
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock = block; }
    bool HasPropertyBlock() const { return !propertyBlock.IsEmpty(); }
    // What the backend applies when drawing.
    const MaterialPropertyBlock& PropertyBlock() const { return propertyBlock; }

    // World axis-aligned bounds of what is drawn.
    virtual Bounds GetBounds() const = 0;

private:
    MaterialPropertyBlock propertyBlock;
};

} // namespace platform
