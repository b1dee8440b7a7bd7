#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace platform {

// A mesh bent by bones: each vertex follows its bones' current poses (relative to their bind
// poses) by its weights. The GL backend does not draw it; tools read its pose with BakeMesh.
class SkinnedMeshRenderer : public Renderer {
public:
    Mesh* sharedMesh = nullptr;    // not owned
    std::vector<Transform*> bones; // index i pairs with sharedMesh->bindposes[i]
    Transform* rootBone = nullptr;

    template <class V>
    void Fields(V& v) {
        v("bones", bones);
        v("rootBone", rootBone);
    }

    // The current pose into `mesh`, in this renderer's local space: vertices, normals and the
    // tangents' xyz through the weighted bone matrices (normals and tangents normalised again),
    // uvs and triangles copied. Vertices without weights, or a mesh without bones, stay as they
    // are. Throws std::invalid_argument when weights name a bone that is missing. Allocates only
    // when `mesh` is smaller than the shared mesh (reuse one for many bakes).
    void BakeMesh(Mesh& mesh) const;

    Bounds GetBounds() const override;
};

} // namespace platform
