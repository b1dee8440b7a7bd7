#pragma once

#include "platform/physics/Bounds.h"
#include "platform/render/PrimitiveType.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

// Up to four bones moving one vertex; the weights of a skinned vertex sum to 1.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f;
};

// Vertex data on the CPU; the GL backend uploads it. Triangles are index triples whose
// (b - a) x (c - a) points out of the surface (clockwise seen from outside in our left-handed
// picture, as in common engines). Tangents carry the bitangent's sign in w:
// bitangent = cross(normal, tangent.xyz) * tangent.w.
class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> tangents;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> triangles;
    // Skinning: one entry per vertex, and per bone the inverse of its pose (relative to the mesh)
    // when the mesh was bound to it.
    std::vector<BoneWeight> boneWeights;
    std::vector<glm::mat4> bindposes;
    Bounds bounds; // local; kept by RecalculateBounds
    // Bumped by Clear, the Recalculate calls and MarkModified so the backend knows to upload again.
    std::uint64_t revision = 0;

    int VertexCount() const { return static_cast<int>(vertices.size()); }
    void Clear();
    void MarkModified() { ++revision; }
    // Every index names a vertex and the list holds whole triangles.
    bool HasValidTriangles() const;

    void RecalculateBounds();
    // Area-weighted face normals, summed per vertex. Triangles with a bad index are skipped.
    void RecalculateNormals();
    // From the uvs; without uvs every tangent is some unit vector perpendicular to the normal.
    void RecalculateTangents();

    // Unit-sized like common engines: box 1 x 1 x 1 centred; sphere radius 0.5; cylinder and
    // capsule height 2 radius 0.5 along y; cone radius 0.5 height 1 centred, apex up; plane
    // 10 x 10 in xz facing +y; quad 1 x 1 in xy facing -z.
    static Mesh Box();
    static Mesh Sphere(int segments = 24);
    static Mesh Cylinder(int segments = 24);
    static Mesh Cone(int segments = 24);
    static Mesh Capsule(int segments = 24);
    static Mesh Plane();
    static Mesh Quad();
    static Mesh Create(PrimitiveType type);
    // Built once per process and shared; never changed afterwards.
    static const Mesh& Primitive(PrimitiveType type);
};

} // namespace platform
