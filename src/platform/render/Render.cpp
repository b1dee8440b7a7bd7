/*
 * Enters the render types into the type registries in one call: the components as behaviours, the
 * compute shader as a data asset. The strings are independent of the class names, so renaming a
 * class leaves its registered name alone.
 */
#include "platform/render/Render.h"

#include "platform/render/Camera.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/TypeRegistry.h"

namespace platform {

void RegisterRenderTypes() {
    BehaviourRegistry::Register<Camera>("Camera");
    BehaviourRegistry::Register<MeshRenderer>("MeshRenderer");
    BehaviourRegistry::Register<Light>("Light");
    BehaviourRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    DataAssetRegistry::Register<ComputeShader>("ComputeShader");
}

} // namespace platform
