/*
 * Carries the drawn mesh's local bounds into world space through the object's transform.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/scene/Transform.h"

namespace platform {

Bounds MeshRenderer::GetBounds() const {
    return TransformBounds(transform->LocalToWorldMatrix(), GetMesh().bounds);
}

} // namespace platform
