/*
 * Copies the chosen mode to the camera beside it; assigning the field alone changes nothing until
 * SetCameraDepthTextureMode runs again.
 */
#include "tools/CameraDepthTextureMode.h"

#include "platform/scene/SceneObject.h"

#include <stdexcept>

void CameraDepthTextureMode::SetCameraDepthTextureMode() {
    auto* camera = gameObject->GetBehaviour<platform::Camera>();
    if (!camera)
        throw std::logic_error("CameraDepthTextureMode on '" + gameObject->name +
                               "': no camera on the object");
    camera->depthTextureMode = depthTextureMode;
}
