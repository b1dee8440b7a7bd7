/*
 * Derives bounds, normals and tangents from a mesh's vertex and index lists, and generates the
 * built-in primitives. A primitive grows inside a Builder, which appends vertices and index
 * triples; Finish then adds tangents and bounds and moves the mesh out. The round shapes share
 * Lathe, which sweeps a list of rings about the y axis. Tangents are computed from the normals and
 * uvs, so those must be in place first. Primitive keeps one mesh per type, built on first request.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace platform {

// The name stays, and the revision counts on rather than restarting, so a cleared mesh still
// differs from the state last seen.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uvs.clear();
    triangles.clear();
    boneWeights.clear();
    bindposes.clear();
    bounds = {};
    ++revision;
}

bool Mesh::HasValidTriangles() const {
    // An empty list passes: zero is a multiple of three and the loop finds nothing to reject.
    if (triangles.size() % 3 != 0) return false;
    for (std::uint32_t i : triangles)
        if (i >= vertices.size()) return false;
    return true;
}

void Mesh::RecalculateBounds() {
    ++revision;
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from the first vertex, not from zero, keeps the origin out of the box: x values 2
    // to 5 give 2 to 5, not 0 to 5.
    glm::vec3 lo = vertices[0], hi = vertices[0];
    for (const glm::vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds.SetMinMax(lo, hi);
}

namespace {

// Calls f(a, b, c) for each whole triangle whose indices all name a vertex.
template <class F>
void ForEachValidTriangle(const Mesh& m, F&& f) {
    const size_t n = m.vertices.size();
    // Adding to t rather than subtracting from the size avoids unsigned wrap-round on an empty
    // list. A trailing partial triple is left out: with 7 indices t takes 0 and 3 only.
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const std::uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        if (a < n && b < n && c < n) f(a, b, c);
    }
}

glm::vec3 AnyPerpendicular(glm::vec3 n) {
    // The axis must not lie close to n, or the cross product shrinks towards zero. For a unit n
    // with |x| below 0.9 its length stays above 0.43; otherwise |y| is at most about 0.44 and the
    // y axis serves.
    const glm::vec3 axis = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 t = glm::cross(axis, n);
    const float len = glm::length(t);
    // A zero n gives a zero cross product, so a fixed unit vector stands in instead of a division
    // by zero.
    return len > 0.0f ? t / len : glm::vec3(1, 0, 0);
}

} // namespace

void Mesh::RecalculateNormals() {
    ++revision;
    // Sizes the list to the vertices and also wipes old values, since the faces are added onto
    // what is there.
    normals.assign(vertices.size(), glm::vec3(0.0f));
    ForEachValidTriangle(*this, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Unnormalised: larger triangles weigh more.
        const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    });
    for (glm::vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex that no valid triangle uses, or whose faces cancel out, keeps a zero normal.
        if (len > 0.0f) n /= len;
    }
}

void Mesh::RecalculateTangents() {
    ++revision;
    const size_t n = vertices.size();
    std::vector<glm::vec3> tan(n, glm::vec3(0.0f)), bitan(n, glm::vec3(0.0f));
    // With uvs missing or of another length both sums stay zero, and the loop at the end falls
    // back to a perpendicular of the normal.
    if (uvs.size() == n) {
        ForEachValidTriangle(*this, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            const glm::vec3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
            const glm::vec2 d1 = uvs[b] - uvs[a], d2 = uvs[c] - uvs[a];
            // Solves e1 = s * d1.x + t * d1.y and e2 = s * d2.x + t * d2.y, where s and t are the
            // directions in which u and v grow. With d1 = (1, 0) and d2 = (0, 1), det is 1, s = e1
            // and t = e2.
            const float det = d1.x * d2.y - d2.x * d1.y;
            // Triangles whose uvs span no area have no such directions. The negated test also
            // skips a NaN determinant, which a plain comparison with zero would let through.
            if (!(std::abs(det) > 0.0f)) return;
            const float r = 1.0f / det;
            const glm::vec3 s = (e1 * d2.y - e2 * d1.y) * r;
            const glm::vec3 t = (e2 * d1.x - e1 * d2.x) * r;
            for (std::uint32_t i : {a, b, c}) {
                tan[i] += s;
                bitan[i] += t;
            }
        });
    }
    tangents.assign(n, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 normal = i < normals.size() ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        glm::vec3 t = tan[i] - normal * glm::dot(normal, tan[i]); // Gram-Schmidt against the normal
        const float len = glm::length(t);
        // The fallback covers a zero sum as well as a tangent that ran along the normal and
        // vanished in the projection.
        t = len > 1e-12f ? t / len : AnyPerpendicular(normal);
        // Mirrored uvs make the summed bitangent point against cross(normal, t), which gives -1. A
        // zero sum counts as +1.
        const float w = glm::dot(glm::cross(normal, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
        tangents[i] = glm::vec4(t, w);
    }
}

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Vertex returns the index that Triangle and Quad take. Because it pushes position, normal and uv
// together, the three lists stay equally long, which RecalculateTangents needs before it will use
// the uvs.
struct Builder {
    Mesh mesh;

    std::uint32_t Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }
    // a, b along u; d, c one step along v; cross(v, u) is the outward side.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // Both halves share the diagonal a-c and face the same way: with u and v as the edges from
        // a, cross(v, u + v) and cross(u + v, u) both equal cross(v, u).
        Triangle(a, d, c);
        Triangle(a, c, b);
    }

    // One ring of a surface of revolution about y, listed bottom to top.
    struct Ring {
        // Lathe recognises a pole or apex by a radius of exactly 0, so a nearly zero value would
        // not do.
        float radius, y;    // position
        float normalRadial; // normal = (normalRadial * cos, normalY, normalRadial * sin)
        float normalY;
        float v;               // texture coordinate along the axis
        float normalPhase = 0; // in steps; an apex turns its normal to the middle of its segment
    };

    void Lathe(const std::vector<Ring>& rings, int segments) {
        const float step = 2.0f * pi / static_cast<float>(segments);
        // Index of each ring's first vertex, used to join neighbouring rings below.
        std::vector<std::uint32_t> start;
        for (const Ring& r : rings) {
            start.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
            // One vertex more than there are segments: the last repeats the first position but has
            // u = 1 instead of 0, so the texture does not run backwards across the final segment.
            // 24 segments make 25 vertices.
            for (int j = 0; j <= segments; ++j) {
                const float phi = step * static_cast<float>(j);
                const float nphi = phi + r.normalPhase * step;
                const glm::vec3 p(r.radius * std::cos(phi), r.y, r.radius * std::sin(phi));
                // Ring normals may have any length except zero, which could not be normalised.
                const glm::vec3 n = glm::normalize(
                    glm::vec3(r.normalRadial * std::cos(nphi), r.normalY, r.normalRadial * std::sin(nphi)));
                Vertex(p, n, {static_cast<float>(j) / static_cast<float>(segments), r.v});
            }
        }
        for (size_t i = 0; i + 1 < rings.size(); ++i)
            for (int j = 0; j < segments; ++j) {
                // a and b lie on the lower ring, d and c above them, in the corner order that Quad
                // uses.
                const std::uint32_t a = start[i] + j, b = a + 1, d = start[i + 1] + j, c = d + 1;
                // A ring shrunk to a point makes half of each quad degenerate.
                if (rings[i + 1].radius != 0.0f) Triangle(a, d, c);
                // With the lower ring a point, a and b coincide and this half has no area; with
                // the upper one a point, d and c coincide and the half above is the one left out.
                if (rings[i].radius != 0.0f) Triangle(a, c, b);
            }
    }

    // A flat disc at height y facing up (+y) or down.
    void Cap(float radius, float y, bool up, int segments) {
        const float step = 2.0f * pi / static_cast<float>(segments);
        const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
        // The cap has its own rim vertices rather than sharing the side's, because their normals
        // and uvs differ. The centre comes first, so rim vertex j is at centre + 1 + j.
        const std::uint32_t centre = Vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
        for (int j = 0; j <= segments; ++j) {
            const float phi = step * static_cast<float>(j);
            const float c = std::cos(phi), s = std::sin(phi);
            Vertex({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t rim = centre + 1 + static_cast<std::uint32_t>(j);
            if (up)
                Triangle(centre, rim + 1, rim);
            else
                Triangle(centre, rim, rim + 1);
        }
    }

    // Keeps the normals passed to Vertex and derives only tangents and bounds.
    Mesh Finish(const char* name) {
        mesh.name = name;
        mesh.RecalculateTangents();
        mesh.RecalculateBounds();
        // A member is not moved implicitly on return, so without the move the whole mesh would be
        // copied. The Builder is spent afterwards.
        return std::move(mesh);
    }
};

// Three is the fewest sides that enclose anything; the clamp also keeps zero out of the divisions
// in Lathe and Cap.
int Segments(int segments) {
    return segments < 3 ? 3 : segments;
}

} // namespace

Mesh Mesh::Box() {
    Builder b;
    struct Face {
        glm::vec3 n, u;
    };
    // v = cross(u, n), so cross(v, u) = n: the Quad winding faces out.
    const std::array<Face, 6> faces = {{{{1, 0, 0}, {0, 0, 1}},
                                        {{-1, 0, 0}, {0, 0, -1}},
                                        {{0, 1, 0}, {1, 0, 0}},
                                        {{0, -1, 0}, {1, 0, 0}},
                                        {{0, 0, 1}, {-1, 0, 0}},
                                        {{0, 0, -1}, {1, 0, 0}}}};
    for (const Face& f : faces) {
        // For n = +x and u = +z this gives v = +y, and corner a lands at (0.5, -0.5, -0.5). Each
        // face has four vertices of its own, 24 in all, so normals stay flat up to the edges.
        const glm::vec3 v = glm::cross(f.u, f.n);
        const glm::vec3 c = f.n * 0.5f, hu = f.u * 0.5f, hv = v * 0.5f;
        const std::uint32_t a = b.Vertex(c - hu - hv, f.n, {0, 0});
        const std::uint32_t bb = b.Vertex(c + hu - hv, f.n, {1, 0});
        const std::uint32_t cc = b.Vertex(c + hu + hv, f.n, {1, 1});
        const std::uint32_t d = b.Vertex(c - hu + hv, f.n, {0, 1});
        b.Quad(a, bb, cc, d);
    }
    return b.Finish("Box");
}

Mesh Mesh::Sphere(int segments) {
    const int lon = Segments(segments);
    // At least two bands, so that a ring with some radius lies between the poles. The default 24
    // segments give 12 bands and 13 rings.
    const int lat = std::max(2, lon / 2);
    std::vector<Builder::Ring> rings;
    for (int i = 0; i <= lat; ++i) {
        const float theta = -0.5f * pi + pi * static_cast<float>(i) / static_cast<float>(lat);
        float c = std::cos(theta), s = std::sin(theta);
        // The float cosine at 90 degrees is not exactly zero, and Lathe would then add sliver
        // triangles at the pole.
        if (i == 0 || i == lat) c = 0.0f; // exact poles
        rings.push_back({0.5f * c, 0.5f * s, c, s, static_cast<float>(i) / static_cast<float>(lat)});
    }
    Builder b;
    b.Lathe(rings, lon);
    return b.Finish("Sphere");
}

Mesh Mesh::Capsule(int segments) {
    const int lon = Segments(segments);
    // For 3 segments the division gives 0, which would then divide by zero in theta; one is the
    // least that works.
    const int half = std::max(1, lon / 4); // rings per hemisphere
    std::vector<Builder::Ring> rings;
    auto add = [&](int i, float offset) {
        const float theta = 0.5f * pi * static_cast<float>(i) / static_cast<float>(half); // -90..90 degrees
        float c = std::cos(theta), s = std::sin(theta);
        if (i == -half || i == half) c = 0.0f;
        const float y = 0.5f * s + offset;
        // v follows the height, mapping y from -1..1 onto 0..1, so the texture runs evenly along
        // the axis.
        rings.push_back({0.5f * c, y, c, s, (y + 1.0f) * 0.5f});
    };
    for (int i = -half; i <= 0; ++i)
        add(i, -0.5f);
    for (int i = 0; i <= half; ++i)
        add(i, 0.5f); // the two equators bound the straight part
    Builder b;
    b.Lathe(rings, lon);
    return b.Finish("Capsule");
}

Mesh Mesh::Cylinder(int segments) {
    const int lon = Segments(segments);
    Builder b;
    // Both rings have purely radial normals; the caps repeat the rim positions with vertical ones,
    // which keeps the edge hard.
    b.Lathe({{0.5f, -1.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f, 1.0f}}, lon);
    b.Cap(0.5f, 1.0f, true, lon);
    b.Cap(0.5f, -1.0f, false, lon);
    return b.Finish("Cylinder");
}

Mesh Mesh::Cone(int segments) {
    const int lon = Segments(segments);
    // The side's normal tilts up by the slope: radius 0.5 over height 1.
    const float height = 1.0f, radius = 0.5f;
    Builder b;
    // The side runs along (-0.5, 1) in radius and height, and (1, 0.5) is perpendicular to it. The
    // triangle over segment j uses apex vertex j + 1, so the phase of -0.5 turns that normal to j
    // + 0.5, the middle of the segment.
    b.Lathe({{radius, -0.5f, height, radius, 0.0f}, {0.0f, 0.5f, height, radius, 1.0f, -0.5f}}, lon);
    b.Cap(radius, -0.5f, false, lon);
    return b.Finish("Cone");
}

Mesh Mesh::Plane() {
    constexpr int cells = 10;
    Builder b;
    for (int iz = 0; iz <= cells; ++iz)
        for (int ix = 0; ix <= cells; ++ix)
            b.Vertex({static_cast<float>(ix) - 5.0f, 0.0f, static_cast<float>(iz) - 5.0f}, {0, 1, 0},
                     {static_cast<float>(ix) / cells, static_cast<float>(iz) / cells});
    for (int iz = 0; iz < cells; ++iz)
        for (int ix = 0; ix < cells; ++ix) {
            // Rows hold cells + 1 = 11 vertices: ix = 2, iz = 1 gives 13, and its neighbour one
            // row on is 24.
            const std::uint32_t a = static_cast<std::uint32_t>(iz * (cells + 1) + ix);
            b.Quad(a, a + 1, a + cells + 2, a + cells + 1); // u = +x, v = +z
        }
    return b.Finish("Plane");
}

Mesh Mesh::Quad() {
    Builder b;
    const glm::vec3 n(0, 0, -1);
    const std::uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    // The returned indices can be ignored because vertices are numbered in sequence from a.
    b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Quad(a, a + 1, a + 2, a + 3); // u = +x, v = +y: faces -z
    return b.Finish("Quad");
}

Mesh Mesh::Create(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Sphere:
        return Sphere();
    case PrimitiveType::Cylinder:
        return Cylinder();
    case PrimitiveType::Cone:
        return Cone();
    case PrimitiveType::Capsule:
        return Capsule();
    case PrimitiveType::Plane:
        return Plane();
    case PrimitiveType::Quad:
        return Quad();
    case PrimitiveType::Box:
        break;
    }
    return Box(); // also for a value outside the enum
}

const Mesh& Mesh::Primitive(PrimitiveType type) {
    // An entry is never replaced once filled, so the returned references stay valid until the
    // process ends.
    static std::array<std::unique_ptr<Mesh>, PrimitiveTypeCount> cache;
    int i = static_cast<int>(type);
    // Clamped before it indexes the cache; 0 is Box, the same fallback as in Create.
    if (i < 0 || i >= PrimitiveTypeCount) i = 0;
    if (!cache[i]) cache[i] = std::make_unique<Mesh>(Create(static_cast<PrimitiveType>(i)));
    return *cache[i];
}

} // namespace platform
