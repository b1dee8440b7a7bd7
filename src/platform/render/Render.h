#pragma once

namespace platform {

// Registers the Camera, MeshRenderer, Light and SkinnedMeshRenderer behaviours and the
// ComputeShader data asset by those names.
void RegisterRenderTypes();

} // namespace platform
