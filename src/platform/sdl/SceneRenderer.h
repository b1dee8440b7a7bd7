#pragma once

#include "platform/render/PrimitiveType.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/ShadowBlobMerger.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

namespace platform {
struct Bounds;
class Camera;
class Mesh;
class MeshRenderer;
class Scene;
} // namespace platform

namespace platform::sdl {

// Draws the scene's mesh renderers as the camera sees them: one lit program, one vertex buffer
// per primitive kind, data meshes uploaded when their revision changes, and a soft round blob
// on the ground under every renderer that casts a shadow (one for a body of many parts; a body
// with a shadow anchor casts along the view, see MeshRenderer). Highlighted renderers are drawn
// towards white. Each
// frame's per-object data goes up in one instance buffer and every run of one mesh is one
// instanced draw, and round meshes small on screen are drawn coarser: on a software driver the
// draw calls and then the triangles are what grow with the scene. Needs a current GL 3.3 context.
class SceneRenderer {
public:
    // Where the shadow blobs lie (world y).
    float groundHeight = 0.0f;

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // A frame in two steps, so that the first can run while the last frame is still being drawn:
    // Prepare gathers the frame's instances for a viewport `viewportHeight` pixels high (uploading
    // only meshes new or changed); DrawPrepared uploads them and draws them into the bound
    // framebuffer, depth testing against what it holds.
    void Prepare(const Scene& scene, const Camera& camera, int viewportHeight);
    void DrawPrepared(const Scene& scene);

    int LastDrawCount() const { return lastDrawCount; }

    using Blob = ShadowBlob;

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        std::uint64_t revision = 0;
        size_t vertexCount = 0, triangleCount = 0;
        long lastUsed = 0;
    };
    struct DrawItem {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 color;
        float depth; // view distance, for the blended pass
    };
    // The instance attributes' layout (see the vertex shader).
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::mat3 normalMatrix;
    };

    struct Frustum;

    GlProgram program, blobProgram;
    GLint uViewProj = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uBlobViewProj = -1;
    GLuint instanceBuffer = 0;
    std::array<GpuMesh, PrimitiveTypeCount> primitives;
    // Coarser round primitives for small on screen, finest first; the full ones come after.
    // [sphere, capsule, cylinder, cone][4, 6, 8, 12, 16 segments]
    std::array<std::array<GpuMesh, 5>, 4> roundLods;
    float pixelsPerUnit = 0.0f; // screen pixels per world unit at view depth 1
    GpuMesh blobQuad;
    std::unordered_map<const Mesh*, GpuMesh> dataMeshes;
    std::vector<DrawItem> opaque, blended;
    std::vector<Blob> blobs;
    ShadowBlobMerger blobMerger;
    std::vector<Instance> instances;
    long frame = 0;
    int lastDrawCount = 0;
    glm::mat4 preparedViewProj{1.0f};

    void Upload(GpuMesh& gpu, const Mesh& mesh);
    static void Release(GpuMesh& gpu);
    const GpuMesh* MeshFor(const MeshRenderer& renderer, const glm::mat4& model, float viewDepth);

    // The steps of a frame, in order.
    void CollectItems(const Scene& scene, const glm::mat4& viewProj, const glm::vec3& eye);
    void AddShadowBlob(const MeshRenderer& renderer, const Bounds& bounds, const Frustum& frustum,
                       const glm::vec3& eye);
    void BuildInstances();
    void UseProgram(const Scene& scene, const glm::mat4& viewProj);
    void DrawOpaquePass();
    void DrawBlendedPass();
    void DrawBlobs();
    // items[i] is instance first + i.
    void DrawItems(const std::vector<DrawItem>& items, size_t first);
    void PointInstancesAt(size_t first);
    void EvictUnusedMeshes();
};

} // namespace platform::sdl
