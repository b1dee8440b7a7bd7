/*
 * Bakes a skinned mesh in its current pose into a mesh the caller supplies, and gives world bounds
 * from the shared mesh. BakeMesh builds one matrix per bone, then blends up to four of them for
 * each vertex. The baked result is in the renderer's local space.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/scene/Transform.h"

#include <stdexcept>
#include <string>

namespace platform {

void SkinnedMeshRenderer::BakeMesh(Mesh& mesh) const {
    if (!sharedMesh) {
        mesh.Clear();
        return;
    }
    const Mesh& source = *sharedMesh;
    const size_t count = source.vertices.size();
    const bool skinned = !source.boneWeights.empty() && !bones.empty();
    std::vector<glm::mat4> boneMatrices;
    if (skinned) {
        const glm::mat4 toLocal = transform->WorldToLocalMatrix();
        for (size_t i = 0; i < bones.size(); ++i) {
            const glm::mat4 bind = i < source.bindposes.size() ? source.bindposes[i] : glm::mat4(1.0f);
            // Read from the right: mesh space to bone space, to the world, then back to the
            // renderer. A missing bone still takes a slot so that later indices stay aligned.
            boneMatrices.push_back(bones[i] ? toLocal * bones[i]->LocalToWorldMatrix() * bind
                                            : glm::mat4(1.0f));
        }
    }
    const auto bone = [&](int index, float weight) -> glm::mat4 {
        // Tested before the index, so an unused slot may hold any bone number.
        if (weight == 0.0f) return glm::mat4(0.0f);
        if (index < 0 || static_cast<size_t>(index) >= boneMatrices.size() ||
            !bones[static_cast<size_t>(index)])
            throw std::invalid_argument("SkinnedMeshRenderer: a vertex weighs bone " + std::to_string(index) +
                                        ", which is missing");
        return boneMatrices[static_cast<size_t>(index)] * weight;
    };

    mesh.vertices.resize(count);
    mesh.normals.resize(source.normals.size());
    mesh.tangents.resize(source.tangents.size());
    for (size_t v = 0; v < count; ++v) {
        glm::mat4 m(1.0f);
        if (skinned && v < source.boneWeights.size()) {
            const BoneWeight& w = source.boneWeights[v];
            const float total = w.weight0 + w.weight1 + w.weight2 + w.weight3;
            // Without weight the vertex keeps the identity and stays where it was. The weights are
            // not divided by their total, so they must already sum to 1; a sum of 0.5 would pull
            // the vertex halfway to the origin.
            if (total > 0.0f)
                m = bone(w.boneIndex0, w.weight0) + bone(w.boneIndex1, w.weight1) +
                    bone(w.boneIndex2, w.weight2) + bone(w.boneIndex3, w.weight3);
        }
        mesh.vertices[v] = glm::vec3(m * glm::vec4(source.vertices[v], 1.0f));
        // The 3 x 3 part drops the translation, which must not affect directions. Blending can
        // change their length, hence the normalising below, which leaves a zero vector alone.
        const glm::mat3 turn(m);
        if (v < source.normals.size()) {
            const glm::vec3 n = turn * source.normals[v];
            mesh.normals[v] = glm::length(n) > 0.0f ? glm::normalize(n) : n;
        }
        if (v < source.tangents.size()) {
            const glm::vec3 t = turn * glm::vec3(source.tangents[v]);
            mesh.tangents[v] = glm::vec4(glm::length(t) > 0.0f ? glm::normalize(t) : t, source.tangents[v].w);
        }
    }
    mesh.uvs = source.uvs;
    mesh.triangles = source.triangles;
    mesh.RecalculateBounds();
    mesh.MarkModified();
}

Bounds SkinnedMeshRenderer::GetBounds() const {
    if (!sharedMesh) return Bounds(transform->GetPosition(), glm::vec3(0.0f));
    return TransformBounds(transform->LocalToWorldMatrix(), sharedMesh->bounds);
}

} // namespace platform
