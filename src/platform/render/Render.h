#pragma once

namespace platform {

// Registers the Camera, MeshRenderer and Light behaviours and the ComputeShader data asset by those names.
void RegisterRenderTypes();

} // namespace platform
