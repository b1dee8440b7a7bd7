#pragma once

#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

// Reads a render texture back into a CPU-side texture.
class RenderTextureToTexture2D {
public:
    // In the texture format that matches the render texture's; an unsupported one logs a warning
    // and gives 8-bit ARGB.
    static platform::Texture2D Convert(platform::RenderTexture& renderTexture);
    // The pixels are not applied (the caller uploads them if it needs to). Leaves no render
    // target active.
    static platform::Texture2D Convert(platform::RenderTexture& renderTexture,
                                       platform::TextureFormat format);
};
