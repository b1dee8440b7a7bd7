#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "tools/VertInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ComputeShader;
class SkinnedMeshRenderer;
} // namespace platform

// What the three animation bakers share: the frame count of a clip, the textures of one clip,
// collecting poses and writing them through the "CSMain" kernel.
namespace AnimationBaking {

constexpr float sampleInterval = 0.05f; // 20 samples a second

// The smallest power of two not below `value` (1 for anything up to 1).
int NextPowerOfTwo(int value);
// NextPowerOfTwo of length / sampleInterval, truncated: a 1 s clip gives 32, a 0.8 s one 16.
int FrameCount(float length);

// The three textures of one clip, each texWidth x frames, half float RGBA, random write, cleared.
struct ClipTextures {
    int vertexCount = 0;
    int texWidth = 0;
    int frames = 0;
    size_t infoCount = 0; // entries written (WriteTextures)
    std::unique_ptr<platform::RenderTexture> position, normal, tangent;
};
// Names "{object}.{clip}.posTex", ".normTex" and "." + tangentSuffix.
ClipTextures MakeTextures(const std::string& objectName, const std::string& clipName,
                          const char* tangentSuffix, int vertexCount, int frames);

// Bakes the renderer's current pose into `scratch` and appends one entry per vertex, vertex 0 first.
void AppendPose(const platform::SkinnedMeshRenderer& renderer, platform::Mesh& scratch,
                std::vector<VertInfo>& info);

// Uploads the entries into a structured buffer and dispatches "CSMain" over
// (vertexCount / gx + 1) x (frames / gy + 1) groups; the buffer is released afterwards.
void WriteTextures(platform::ComputeShader& infoTexGen, const std::vector<VertInfo>& info,
                   ClipTextures& textures);

// Registers the "CSMain" kernel (thread groups of 8 x 8): thread (x, y) inside "VertCount" and
// the height of "OutPosition" copies entry y * VertCount + x of "Info" into texel (x, y) of
// "OutPosition", "OutNormal" and "OutTangent". Registering again changes nothing.
void RegisterInfoTexGenKernel();

} // namespace AnimationBaking
