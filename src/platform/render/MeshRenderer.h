#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

#include <glm/glm.hpp>

namespace platform {

// Draws a built-in primitive, or a data mesh when `mesh` is set, in one flat colour.
class MeshRenderer : public Renderer {
public:
    static constexpr unsigned sceneRoles = meshRendererRole;
    PrimitiveType primitive = PrimitiveType::Box;
    // Not owned; outlives the renderer (scene data lives until the scene is unloaded).
    Mesh* mesh = nullptr;
    glm::vec4 color{1.0f};
    // Draw a soft round shadow on the ground under it.
    bool castShadow = false;
    // Run-time looks, not content. How far it is drawn towards white (0-1; a drop target under
    // the finger lights up).
    float highlight = 0.0f;
    // When set, the shadow lies as if the body, slid along the camera's ray through this
    // transform, hung a little above the ground: on the screen just below the body wherever it
    // is lifted to (for a worker held up towards the lens), not far below it. Not owned; cleared
    // before the transform goes.
    const Transform* shadowAnchor = nullptr;

    const Mesh& GetMesh() const { return mesh ? *mesh : Mesh::Primitive(primitive); }
    Bounds GetBounds() const override;

    template <class V>
    void Fields(V& v) {
        v("primitive", primitive);
        v("color", color);
        v("castShadow", castShadow);
        // Reflected so a copied template keeps its mesh; content names the object whose renderer holds it.
        v("mesh", mesh);
    }
};

template <class T>
struct ReferenceTraits;

// A mesh is referred to through the MeshRenderer that shows it.
template <>
struct ReferenceTraits<Mesh> {
    static Mesh* FindOn(SceneObject* object) {
        auto* r = object->GetBehaviour<MeshRenderer>();
        return r ? r->mesh : nullptr;
    }
    // Meshes are not scene objects: a dump writes null.
    static const SceneObject* ObjectOf(const Mesh*) { return nullptr; }
};

} // namespace platform
