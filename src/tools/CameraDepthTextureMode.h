#pragma once

#include "platform/render/Camera.h"
#include "platform/scene/SceneBehaviour.h"

// Sets which depth textures the camera on the same object renders.
class CameraDepthTextureMode : public platform::SceneBehaviour {
public:
    platform::DepthTextureMode depthTextureMode = platform::DepthTextureMode::None;

    template <class V>
    void Fields(V& v) {
        v("depthTextureMode", depthTextureMode);
    }

    void Awake() override { SetCameraDepthTextureMode(); }
    // What an editor calls after the field was edited.
    void OnValidate() { SetCameraDepthTextureMode(); }
    // Throws std::logic_error when the object has no camera.
    void SetCameraDepthTextureMode();
};
