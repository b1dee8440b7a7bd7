#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {

class RenderTexture;

// A behaviour on a camera's object that filters the camera's finished image before the user
// interface is drawn over it. Enabled effects run in the object's behaviour order, each one's
// destination the next one's source; an effect must fill its destination.
class ImageEffect : public SceneBehaviour {
public:
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

} // namespace platform
