/*
 * Copies a render texture into a new texture of the same size. The first overload only picks a
 * pixel format and hands over to the second, which does the reading.
 */
#include "tools/RenderTextureToTexture2D.h"

#include "platform/log/Log.h"

using platform::RenderTextureFormat;
using platform::TextureFormat;

platform::Texture2D RenderTextureToTexture2D::Convert(platform::RenderTexture& renderTexture) {
    TextureFormat format = TextureFormat::ARGB32;
    switch (renderTexture.format) {
    case RenderTextureFormat::ARGB32:
        format = TextureFormat::ARGB32;
        break;
    case RenderTextureFormat::ARGBHalf:
        format = TextureFormat::RGBAHalf;
        break;
    case RenderTextureFormat::ARGBFloat:
        format = TextureFormat::RGBAFloat;
        break;
    case RenderTextureFormat::ARGBInt:
        format = TextureFormat::RGBA32;
        break;
    default:
        // Only a warning: format still holds the ARGB32 set above, so the conversion goes on, and
        // channel values may lose precision.
        platform::Log::Warning("Unsuported RenderTextureFormat.");
        break;
    }
    return Convert(renderTexture, format);
}

platform::Texture2D RenderTextureToTexture2D::Convert(platform::RenderTexture& renderTexture,
                                                      TextureFormat format) {
    platform::Texture2D texture(renderTexture.width, renderTexture.height, format, false, false);
    // ReadPixels takes no source argument and reads from the active render target, so the source
    // has to be made active first. A target that was active before the call is not restored and
    // must be set again by the caller.
    platform::RenderTexture::active = &renderTexture;
    texture.ReadPixels({0, 0, renderTexture.width, renderTexture.height}, 0, 0);
    platform::RenderTexture::active = nullptr;
    return texture;
}
