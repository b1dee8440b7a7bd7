/*
 * Turns sampled poses of a skinned mesh into three textures per clip, with one column per vertex
 * and one row per sample. A caller registers the kernel, takes the row count from FrameCount,
 * allocates with MakeTextures, calls AppendPose once per sample in time order and passes the whole
 * list to WriteTextures. The list carries no row marks: the kernel finds an entry from its
 * position alone, so each pose has to add exactly vertexCount entries.
 */
#include "tools/AnimationBaking.h"

#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <stdexcept>

namespace AnimationBaking {

int NextPowerOfTwo(int value) {
    int p = 1;
    while (p < value) {
        // Reaching this with p at 1 << 30 means value is larger than the biggest power of two an
        // int can hold, so it throws before the shift below would overflow.
        if (p > (1 << 29))
            throw std::invalid_argument("NextPowerOfTwo: " + std::to_string(value) + " is too large");
        p <<= 1;
    }
    return p;
}

int FrameCount(float length) {
    const float samples = length / sampleInterval;
    // The negated comparison also turns away NaN, which a plain `samples < 0` would let through.
    // The upper bound keeps the cast to int in range and allows clips up to about 52428 s.
    if (!(samples >= 0.0f) || samples > static_cast<float>(1 << 20))
        throw std::invalid_argument("a clip of " + std::to_string(length) + " s cannot be baked");
    // A clip shorter than one interval truncates to 0 samples and still gets one row, because
    // NextPowerOfTwo(0) is 1.
    return NextPowerOfTwo(static_cast<int>(samples));
}

ClipTextures MakeTextures(const std::string& objectName, const std::string& clipName,
                          const char* tangentSuffix, int vertexCount, int frames) {
    ClipTextures t;
    t.vertexCount = vertexCount;
    // Only the width is padded: 300 vertices give 512 columns, and the last 212 keep the cleared
    // value. Readers must address columns by vertex index against texWidth, not against
    // vertexCount.
    t.texWidth = NextPowerOfTwo(vertexCount);
    t.frames = frames;
    const auto make = [&](const std::string& suffix) {
        auto rt = std::make_unique<platform::RenderTexture>(t.texWidth, frames, 0,
                                                            platform::RenderTextureFormat::ARGBHalf);
        rt->name = objectName + "." + clipName + "." + suffix;
        rt->enableRandomWrite = true;
        rt->Create();
        rt->Clear(glm::vec4(0.0f)); // colour and depth: there is no depth buffer
        return rt;
    };
    t.position = make("posTex");
    t.normal = make("normTex");
    t.tangent = make(tangentSuffix);
    return t;
}

void AppendPose(const platform::SkinnedMeshRenderer& renderer, platform::Mesh& scratch,
                std::vector<VertInfo>& info) {
    renderer.BakeMesh(scratch);
    const std::vector<glm::vec3>& vertices = scratch.vertices;
    const std::vector<glm::vec3>& normals = scratch.normals;
    const std::vector<glm::vec4>& tangents = scratch.tangents;
    // Missing normals or tangents become zero vectors rather than being skipped, so the entry
    // count per pose stays equal to the vertex count. The w of a tangent is dropped.
    for (size_t v = 0; v < vertices.size(); ++v)
        info.push_back({vertices[v], v < normals.size() ? normals[v] : glm::vec3(0.0f),
                        v < tangents.size() ? glm::vec3(tangents[v]) : glm::vec3(0.0f)});
}

void WriteTextures(platform::ComputeShader& infoTexGen, const std::vector<VertInfo>& info,
                   ClipTextures& textures) {
    platform::ComputeBuffer buffer(static_cast<int>(info.size()), static_cast<int>(sizeof(VertInfo)));
    buffer.SetData(info);
    // Counts everything uploaded, including the extra pose of AnimatorTextureBaker that falls
    // below the last texture row.
    textures.infoCount = info.size();
    const int kernel = infoTexGen.FindKernel("CSMain");
    unsigned gx = 0, gy = 0, gz = 0;
    infoTexGen.GetKernelThreadGroupSizes(kernel, gx, gy, gz);
    infoTexGen.SetInt("VertCount", textures.vertexCount);
    infoTexGen.SetBuffer(kernel, "Info", &buffer);
    infoTexGen.SetTexture(kernel, "OutPosition", textures.position.get());
    infoTexGen.SetTexture(kernel, "OutNormal", textures.normal.get());
    infoTexGen.SetTexture(kernel, "OutTangent", textures.tangent.get());
    // The + 1 covers the remainder of the integer division. With groups of 8, 300 vertices give 38
    // groups, or 304 threads, and 32 frames give 5 groups, or 40 rows; the kernel's range check
    // discards the surplus threads.
    infoTexGen.Dispatch(kernel, textures.vertexCount / static_cast<int>(gx) + 1,
                        textures.frames / static_cast<int>(gy) + 1, 1);
    buffer.Release();
    // The bindings would dangle once this bake's buffer is gone.
    infoTexGen.SetBuffer(kernel, "Info", nullptr);
}

void RegisterInfoTexGenKernel() {
    platform::ComputeShader probe;
    if (probe.HasKernel("CSMain")) return;
    platform::ComputeShader::RegisterKernel(
        "CSMain",
        [](const platform::ComputeShader& shader, int kernel, glm::ivec3 id) {
            const int vertCount = shader.GetInt("VertCount");
            platform::RenderTexture* position = shader.GetTexture(kernel, "OutPosition");
            platform::RenderTexture* normal = shader.GetTexture(kernel, "OutNormal");
            platform::RenderTexture* tangent = shader.GetTexture(kernel, "OutTangent");
            const platform::ComputeBuffer* info = shader.GetBuffer(kernel, "Info");
            if (!position || !info || id.x >= vertCount || id.y >= position->height) return;
            // The stride is the vertex count, not the padded texture width: with 300 vertices,
            // vertex 5 of sample 2 is entry 605. The check on id.x above keeps padding columns
            // from reading into the next sample.
            const int entry = id.y * vertCount + id.x;
            if (entry >= info->count) return; // a shorter list than the texture holds
            const VertInfo v = info->Get<VertInfo>(entry);
            position->SetPixel(id.x, id.y, glm::vec4(v.position, 1.0f));
            if (normal) normal->SetPixel(id.x, id.y, glm::vec4(v.normal, 1.0f));
            if (tangent) tangent->SetPixel(id.x, id.y, glm::vec4(v.tangent, 1.0f));
        },
        {8, 8, 1});
}

} // namespace AnimationBaking
