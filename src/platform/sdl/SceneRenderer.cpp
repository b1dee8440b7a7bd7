#include "platform/sdl/SceneRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform::sdl {

namespace {

// Lit per vertex: on a CPU rasteriser the fragments are the cost, and the game's meshes are
// primitives whose faces are flat or finely divided.
const char* meshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
// Per instance: one buffer for the whole frame, so a mesh's copies go in one draw.
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormalMatrix;
uniform mat4 uViewProj;
uniform vec3 uLightDir; // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vLit;
flat out float vAlpha;
void main() {
    vAlpha = iColor.a;
    float diffuse = max(dot(normalize(iNormalMatrix * aNormal), uLightDir), 0.0);
    vLit = iColor.rgb * (uAmbient + uLightColor * diffuse);
    gl_Position = uViewProj * (iModel * vec4(aPosition, 1.0));
}
)";

const char* meshFragment = R"(#version 330 core
in vec3 vLit;
flat in float vAlpha;
out vec4 fragColor;
void main() {
    fragColor = vec4(vLit, vAlpha);
}
)";

// The blobs have a program of their own: the meshes' fragments, nearly every pixel of the
// frame, then carry nothing they do not use.
const char* blobVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec2 vLocal;
flat out float vAlpha;
void main() {
    vLocal = aPosition.xz;
    vAlpha = iColor.a;
    gl_Position = uViewProj * (iModel * vec4(aPosition, 1.0));
}
)";

const char* blobFragment = R"(#version 330 core
in vec2 vLocal;
flat in float vAlpha;
out vec4 fragColor;
void main() {
    float r = length(vLocal) * 2.0;
    fragColor = vec4(0.0, 0.0, 0.0, vAlpha * (1.0 - smoothstep(0.1, 1.0, r)));
}
)";

// A shadow under something higher than this above the ground fades to its faintest.
constexpr float shadowFadeHeight = 6.0f;
constexpr float shadowStrength = 0.5f;
// How high a body with a shadow anchor seems to hang above the ground (see MeshRenderer).
constexpr float liftedShadowHeight = 1.0f;
// A blob's half-axes over its caster's half-widths: a little past the caster's edge, since every
// blob pixel is a blended one.
constexpr float shadowReach = 1.2f;
// Meshes no renderer drew for this many frames give their GPU buffers back.
constexpr long evictAfterFrames = 300;
// Segments of the coarser round meshes, and the most a silhouette may stray from the finest
// mesh's, in pixels: a pixel and a half, so the picture stays the same while the triangles,
// which a software rasteriser pays for one by one (and shades in blocks of 4 x 4 pixels however
// little of a block they cover), drop to a twentieth for the smallest (a worker's eyes, a coin).
constexpr std::array<int, 5> lodSegments = {4, 6, 8, 12, 16};
constexpr float lodMaxErrorPixels = 1.5f;

} // namespace

// Frustum planes (ax + by + cz + d >= 0 inside) from a view-projection matrix.
struct SceneRenderer::Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Sees(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            const float reach = glm::dot(glm::abs(n), b.extents);
            if (glm::dot(n, b.center) + p.w + reach < 0.0f) return false;
        }
        return true;
    }
};

namespace {

const Light* FirstLight(const Scene& scene) {
    for (SceneBehaviour* b : scene.Behaviours())
        if (auto* l = dynamic_cast<const Light*>(b); l && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

} // namespace

SceneRenderer::SceneRenderer()
    : program("lit mesh", meshVertex, meshFragment), blobProgram("shadow blob", blobVertex, blobFragment) {
    uViewProj = program.Uniform("uViewProj");
    uLightDir = program.Uniform("uLightDir");
    uLightColor = program.Uniform("uLightColor");
    uAmbient = program.Uniform("uAmbient");
    uBlobViewProj = blobProgram.Uniform("uViewProj");
    glGenBuffers(1, &instanceBuffer);
    for (int i = 0; i < PrimitiveTypeCount; ++i)
        Upload(primitives[static_cast<size_t>(i)], Mesh::Primitive(static_cast<PrimitiveType>(i)));
    // The plane's grid of cells is for vertex effects this renderer has none of: lit per vertex
    // under one far light, its 200 triangles shade exactly as its 2 corners' do.
    Mesh plane;
    plane.vertices = {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}};
    plane.normals.assign(4, glm::vec3(0.0f, 1.0f, 0.0f));
    plane.triangles = {0, 3, 2, 0, 2, 1}; // the grid's winding
    Upload(primitives[static_cast<size_t>(PrimitiveType::Plane)], plane);
    for (size_t l = 0; l < lodSegments.size(); ++l) {
        Upload(roundLods[0][l], Mesh::Sphere(lodSegments[l]));
        Upload(roundLods[1][l], Mesh::Capsule(lodSegments[l]));
        Upload(roundLods[2][l], Mesh::Cylinder(lodSegments[l]));
        Upload(roundLods[3][l], Mesh::Cone(lodSegments[l]));
    }
    // The blob: a unit square in xz facing up.
    Mesh quad;
    quad.vertices = {{-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
    quad.normals.assign(4, glm::vec3(0.0f, 1.0f, 0.0f));
    quad.triangles = {0, 1, 2, 0, 2, 3};
    Upload(blobQuad, quad);
    opaque.reserve(1024);
    blended.reserve(64);
    blobs.reserve(256);
    instances.reserve(1024);
}

SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : primitives)
        Release(m);
    for (auto& lods : roundLods)
        for (GpuMesh& m : lods)
            Release(m);
    Release(blobQuad);
    for (auto& [mesh, gpu] : dataMeshes)
        Release(gpu);
    glDeleteBuffers(1, &instanceBuffer);
}

void SceneRenderer::Upload(GpuMesh& gpu, const Mesh& mesh) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    // Data meshes may come without normals; derive them rather than draw them black.
    const Mesh* source = &mesh;
    Mesh withNormals;
    if (mesh.normals.size() != mesh.vertices.size()) {
        withNormals = mesh;
        withNormals.RecalculateNormals();
        source = &withNormals;
    }
    std::vector<float> interleaved;
    interleaved.reserve(source->vertices.size() * 6);
    for (size_t i = 0; i < source->vertices.size(); ++i) {
        const glm::vec3 p = source->vertices[i], n = source->normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.triangles.size());
    const size_t n = mesh.vertices.size();
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    for (GLuint a = 2; a < 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    gpu.revision = mesh.revision;
    gpu.vertexCount = mesh.vertices.size();
    gpu.triangleCount = mesh.triangles.size();
}

void SceneRenderer::Release(GpuMesh& gpu) {
    if (!gpu.vao) return;
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ebo);
    gpu = {};
}

const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const MeshRenderer& renderer, const glm::mat4& model,
                                                     float viewDepth) {
    if (!renderer.mesh) {
        const GpuMesh* full = &primitives[static_cast<size_t>(renderer.primitive)];
        int round = -1;
        switch (renderer.primitive) {
        case PrimitiveType::Sphere:
            round = 0;
            break;
        case PrimitiveType::Capsule:
            round = 1;
            break;
        case PrimitiveType::Cylinder:
            round = 2;
            break;
        case PrimitiveType::Cone:
            round = 3;
            break;
        default:
            break;
        }
        if (round < 0 || viewDepth <= 0.0f || pixelsPerUnit <= 0.0f) return full;
        // All are lathed about y at radius 0.5: the larger of the x and z scales bounds a ring on
        // screen, and a sphere's rings also stack along y.
        float scale = std::max(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2])));
        if (round == 0) scale = std::max(scale, glm::length(glm::vec3(model[1])));
        const float radiusPixels = 0.5f * scale * pixelsPerUnit / viewDepth;
        constexpr float pi = 3.14159265f;
        for (size_t l = 0; l < lodSegments.size(); ++l)
            if (radiusPixels * (1.0f - std::cos(pi / static_cast<float>(lodSegments[l]))) <=
                lodMaxErrorPixels)
                return &roundLods[static_cast<size_t>(round)][l];
        return full;
    }
    const Mesh& mesh = *renderer.mesh;
    GpuMesh& gpu = dataMeshes[&mesh];
    // The sizes guard against a new mesh at a freed one's address.
    if (!gpu.vao || gpu.revision != mesh.revision || gpu.vertexCount != mesh.vertices.size() ||
        gpu.triangleCount != mesh.triangles.size())
        Upload(gpu, mesh);
    gpu.lastUsed = frame;
    return &gpu;
}

void SceneRenderer::Prepare(const Scene& scene, const Camera& camera, int viewportHeight) {
    ++frame;
    const glm::mat4 projection = camera.ProjectionMatrix();
    preparedViewProj = projection * camera.ViewMatrix();
    pixelsPerUnit = 0.5f * static_cast<float>(viewportHeight) * std::abs(projection[1][1]);
    CollectItems(scene, preparedViewProj, camera.transform->GetPosition());
    BuildInstances();
}

void SceneRenderer::DrawPrepared(const Scene& scene) {
    // Uploaded here, not in Prepare: a CPU rasteriser waits for the frame still drawing from the
    // buffer before it lets it be written. The draws point at it as the bound array buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
    UseProgram(scene, preparedViewProj);
    DrawOpaquePass();
    DrawBlendedPass();
    lastDrawCount = static_cast<int>(opaque.size() + blended.size() + blobs.size());
    if (frame % 60 == 0) EvictUnusedMeshes();
}

void SceneRenderer::CollectItems(const Scene& scene, const glm::mat4& viewProj, const glm::vec3& eye) {
    const Frustum frustum(viewProj);
    opaque.clear();
    blended.clear();
    blobs.clear();
    // The parts of a body are registered one after the other under one parent: its world matrix
    // is worked out once for them all rather than along the whole chain for each.
    const Transform* lastParent = nullptr;
    glm::mat4 lastParentWorld(1.0f);
    const std::vector<SceneBehaviour*>& renderers = scene.WithRole(meshRendererRole);
    for (size_t i = 0; i < renderers.size(); ++i) {
        // Most renderers are off screen and each is a chain of objects scattered over the heap:
        // fetching a few ahead overlaps their misses (a prefetch never faults).
        if (i + 8 < renderers.size()) __builtin_prefetch(renderers[i + 8]);
        if (i + 4 < renderers.size()) {
            const SceneBehaviour* ahead = renderers[i + 4];
            __builtin_prefetch(ahead->gameObject);
            __builtin_prefetch(ahead->transform);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead->transform) + 64);
        }
        const auto* r = static_cast<const MeshRenderer*>(renderers[i]);
        if (!r->IsActiveAndEnabled()) continue;
        const Transform* parent = r->transform->parent;
        if (parent && parent != lastParent) {
            lastParent = parent;
            lastParentWorld = parent->LocalToWorldMatrix();
        }
        const glm::mat4 model =
            parent ? lastParentWorld * r->transform->LocalMatrix() : r->transform->LocalMatrix();
        const Bounds bounds = TransformBounds(model, r->GetMesh().bounds);
        if (r->castShadow && r->color.w > 0.0f) AddShadowBlob(*r, bounds, frustum, eye);
        if (r->color.w <= 0.0f || !frustum.Sees(bounds)) continue;
        const GpuMesh* gpu = MeshFor(*r, model, (viewProj * glm::vec4(bounds.center, 1.0f)).w);
        if (gpu->indexCount == 0) continue;
        glm::vec4 color = r->color;
        if (r->highlight > 0.0f)
            color =
                glm::vec4(glm::mix(glm::vec3(color), glm::vec3(1.0f), std::min(r->highlight, 1.0f)), color.w);
        DrawItem item{gpu, model, color, glm::length(bounds.center - eye)};
        (r->color.w < 1.0f ? blended : opaque).push_back(item);
    }
    // One draw per mesh; depth testing makes the order free for opaque meshes, and near to far
    // within a draw lets the rasteriser drop hidden pixels before shading them.
    blobMerger.Merge(blobs);
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.depth < b.depth;
    });
    std::sort(blended.begin(), blended.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

void SceneRenderer::AddShadowBlob(const MeshRenderer& r, const Bounds& bounds, const Frustum& frustum,
                                  const glm::vec3& eye) {
    float height = bounds.Min().y - groundHeight;
    glm::vec2 shift(0.0f);
    if (r.shadowAnchor) {
        const glm::vec3 a = r.shadowAnchor->GetPosition();
        const float lifted = groundHeight + liftedShadowHeight;
        if (eye.y > a.y && a.y > lifted) {
            // The body slides down the view ray until it hangs just above the ground: the same
            // place on the screen, its shadow a little below it there, the parts kept round it.
            const glm::vec3 v = eye + (a - eye) * ((eye.y - lifted) / (eye.y - a.y));
            shift = {v.x - a.x, v.z - a.z};
            height = bounds.Min().y - a.y + liftedShadowHeight;
        }
    }
    // Round under a round caster, long under a long one (a fence rail).
    const glm::vec2 reach = glm::vec2(bounds.extents.x, bounds.extents.z) * shadowReach;
    if (height <= -bounds.extents.y || !(std::max(reach.x, reach.y) > 0.0f)) return;
    const float fade = std::clamp(1.0f - std::max(height, 0.0f) / shadowFadeHeight, 0.3f, 1.0f);
    const glm::vec3 at(bounds.center.x + shift.x, groundHeight + 0.01f, bounds.center.z + shift.y);
    const Bounds blobBounds(at, glm::vec3(reach.x * 2.0f, 0.0f, reach.y * 2.0f));
    if (!frustum.Sees(blobBounds)) return;
    blobs.push_back({at, reach, shadowStrength * fade * std::min(r.color.w, 1.0f)});
}

void SceneRenderer::UseProgram(const Scene& scene, const glm::mat4& viewProj) {
    glm::vec3 toLight = glm::normalize(glm::vec3(-0.3f, 1.0f, -0.5f));
    glm::vec3 lightColor(1.0f, 0.957f, 0.839f), ambient(0.4f, 0.42f, 0.46f);
    if (const Light* light = FirstLight(scene)) {
        const glm::vec3 d = light->Direction();
        if (glm::dot(d, d) > 0.0f) toLight = -glm::normalize(d);
        lightColor = glm::vec3(light->color) * light->intensity;
        ambient = glm::vec3(light->ambientColor);
    }
    glUseProgram(program.Id());
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(uLightDir, 1, glm::value_ptr(toLight));
    glUniform3fv(uLightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(uAmbient, 1, glm::value_ptr(ambient));
    glUseProgram(blobProgram.Id());
    glUniformMatrix4fv(uBlobViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUseProgram(program.Id());
}

void SceneRenderer::DrawOpaquePass() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // see Camera: the view flips z
    glDisable(GL_BLEND);
    DrawItems(opaque, 0);
}

// Shadow blobs, then the see-through meshes far to near; none of them writes depth.
void SceneRenderer::DrawBlendedPass() {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!blobs.empty()) DrawBlobs();
    DrawItems(blended, opaque.size() + blobs.size());
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void SceneRenderer::DrawBlobs() {
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glUseProgram(blobProgram.Id());
    glBindVertexArray(blobQuad.vao);
    PointInstancesAt(opaque.size());
    glDrawElementsInstanced(GL_TRIANGLES, blobQuad.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(blobs.size()));
    glUseProgram(program.Id());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::EvictUnusedMeshes() {
    for (auto it = dataMeshes.begin(); it != dataMeshes.end();) {
        if (frame - it->second.lastUsed <= evictAfterFrames) {
            ++it;
            continue;
        }
        Release(it->second);
        it = dataMeshes.erase(it);
    }
}

void SceneRenderer::BuildInstances() {
    instances.clear();
    const auto add = [this](const glm::mat4& model, const glm::vec4& color) {
        instances.push_back({model, color, glm::inverseTranspose(glm::mat3(model))});
    };
    for (const DrawItem& item : opaque)
        add(item.model, item.color);
    // A blob's normal matrix goes unused: it is drawn flat black.
    for (const Blob& blob : blobs) {
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), blob.at),
                                           glm::vec3(blob.reach.x * 2.0f, 1.0f, blob.reach.y * 2.0f));
        instances.push_back({model, glm::vec4(0.0f, 0.0f, 0.0f, blob.alpha), glm::mat3(1.0f)});
    }
    for (const DrawItem& item : blended)
        add(item.model, item.color);
}

// Points the bound vertex array's instance attributes at instance `first` onwards; the instance
// buffer is bound to GL_ARRAY_BUFFER for the whole frame.
void SceneRenderer::PointInstancesAt(size_t first) {
    constexpr GLsizei stride = sizeof(Instance);
    const size_t base = first * sizeof(Instance);
    const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, model) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, normalMatrix) + c * sizeof(glm::vec3)));
}

void SceneRenderer::DrawItems(const std::vector<DrawItem>& items, size_t first) {
    for (size_t i = 0; i < items.size();) {
        const GpuMesh* mesh = items[i].mesh;
        size_t end = i + 1;
        while (end < items.size() && items[end].mesh == mesh)
            ++end;
        glBindVertexArray(mesh->vao);
        PointInstancesAt(first + i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - i));
        i = end;
    }
}

} // namespace platform::sdl
