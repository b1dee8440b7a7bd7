/*
 * Turns the colliders of a scene into a single-tile Detour mesh with a query object for looking up
 * points on it. Gather collects each collider as a box of twelve triangles, and Build takes these
 * through voxels, regions, contours and polygons, each stage reading the result of the one before.
 * Having nothing to walk on gives a null mesh, while a failed library step throws. FindNearest
 * then answers from the finished mesh.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

constexpr unsigned short walkFlag = 1; // a polygon with no flag is filtered out of every query
constexpr int maxGridSide = 2048;      // cells along one side; larger worlds get coarser cells

// Triangles of the colliders to rasterise, with their Recast area (walkable or not).
struct Geometry {
    // Three floats per vertex, three indices per triangle and one area per triangle; AddBox
    // extends tris and areas together, and Build takes its triangle count from areas.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    // The bounds start inside out, so the first vertex sets both ends. Without any vertex they
    // stay infinite and must not be used.
    glm::vec3 min{std::numeric_limits<float>::infinity()};
    glm::vec3 max{-std::numeric_limits<float>::infinity()};
    int walkableTris = 0;

    int AddVertex(glm::vec3 v) {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        min = glm::min(min, v);
        max = glm::max(max, v);
        return static_cast<int>(verts.size() / 3 - 1);
    }

    // The twelve triangles of a box given by its eight corners (bit 0: +x, bit 1: +y, bit 2: +z),
    // each wound so its normal points away from the box centre, whatever mirroring the transform has.
    void AddBox(const std::array<glm::vec3, 8>& c, bool walkable) {
        // The corners of each face in order around its edge, so that the fan below splits it
        // properly: {1, 5, 7, 3} all have bit 0 set and form the +x face. The winding in the table
        // doesn't matter, since each triangle is turned outward afterwards.
        static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                            {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        glm::vec3 centre(0.0f);
        for (const glm::vec3& v : c)
            centre += v * 0.125f;
        int first = -1;
        for (int i = 0; i < 8; ++i) {
            int index = AddVertex(c[static_cast<size_t>(i)]);
            if (i == 0) first = index;
        }
        for (const auto& f : faces) {
            for (int half = 0; half < 2; ++half) {
                // Both halves share the first corner: {0, 2, 6, 4} becomes 0, 2, 6 and then 0, 6,
                // 4.
                int a = f[0], b = f[1 + half], d = f[2 + half];
                glm::vec3 n = glm::cross(c[static_cast<size_t>(b)] - c[static_cast<size_t>(a)],
                                         c[static_cast<size_t>(d)] - c[static_cast<size_t>(a)]);
                glm::vec3 out =
                    (c[static_cast<size_t>(a)] + c[static_cast<size_t>(b)] + c[static_cast<size_t>(d)]) /
                        3.0f -
                    centre;
                // Recast judges the slope by the triangle's normal, so a top wound downward would
                // count as too steep to walk on. Swapping two corners reverses the normal.
                if (glm::dot(n, out) < 0.0f) std::swap(b, d);
                tris.insert(tris.end(), {first + a, first + b, first + d});
                areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
                if (walkable) ++walkableTris;
            }
        }
    }
};

// The absolute size keeps the meaning of the corner bits when a size is negative: corner 5 (bits 0
// and 2) is at +x, -y, +z in local space before the transform is applied.
std::array<glm::vec3, 8> Corners(const glm::mat4& toWorld, glm::vec3 centre, glm::vec3 size) {
    std::array<glm::vec3, 8> c;
    const glm::vec3 half = glm::abs(size) * 0.5f;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local =
            centre + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        c[static_cast<size_t>(i)] = glm::vec3(toWorld * glm::vec4(local, 1.0f));
    }
    return c;
}

// A box goes through its own transform, so a tilted one keeps its real slope. Bounds are already
// in world space, hence the identity matrix.
void AddCollider(Geometry& g, const Collider& collider, bool walkable) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        g.AddBox(Corners(box->transform->LocalToWorldMatrix(), box->center, box->size), walkable);
        return;
    }
    // Other shapes stand in as their world bounds.
    const Bounds b = collider.GetBounds();
    g.AddBox(Corners(glm::mat4(1.0f), b.center, b.Size()), walkable);
}

Geometry Gather(const Scene& scene, const NavMeshSettings& s) {
    Geometry g;
    const int walkLayer = Layers::NameToLayer(s.walkableLayerName);
    const int blockLayer = Layers::NameToLayer(s.obstacleLayerName);
    // Walkable first: a merged span keeps the area of the later, higher obstacle on top of it.
    for (int pass = 0; pass < 2; ++pass) {
        const int layer = pass == 0 ? walkLayer : blockLayer;
        if (layer < 0) continue;
        for (const auto& object : scene.Objects()) {
            if (object->layer != layer || !object->ActiveInHierarchy()) continue;
            for (const auto& behaviour : object->behaviours)
                if (auto* c = dynamic_cast<const Collider*>(behaviour.get());
                    c && c->enabled && !c->isTrigger)
                    AddCollider(g, *c, pass == 0);
        }
    }
    return g;
}

// The free function is part of the type, so Recast objects are released by the matching call on
// every way out of Build, including when Check throws.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

void Check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("navigation mesh: ") + step + " failed");
}

} // namespace

NavMesh::NavMesh() {
    ++live;
}

// The query refers to the mesh, so it goes first. Either pointer may still be null when Build gave
// up halfway; both free functions accept that.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    --live;
}

std::unique_ptr<NavMesh> NavMesh::Build(const Scene& scene, const NavMeshSettings& s) {
    Geometry g = Gather(scene, s);
    // Also keeps the infinite bounds of an empty scene out of the grid size below. Obstacles alone
    // are not enough to go on.
    if (g.walkableTris == 0) return nullptr;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    rcVcopy(cfg.bmin, &g.min.x);
    rcVcopy(cfg.bmax, &g.max.x);
    cfg.bmax[1] += s.agentHeight; // room to stand on the highest top
    const float side = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    // A side of 409.6 at 0.1 per cell would need 4096 cells, so the cell grows to 0.2. This has to
    // precede every value derived from cfg.cs.
    if (side / cfg.cs > maxGridSide) cfg.cs = side / maxGridSide;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Ground of no width or length (a box of size 0 along x or z) has no cell to stand on, and
    // Recast would rasterise into a grid of no cells.
    if (cfg.width < 1 || cfg.height < 1) return nullptr;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more agile than the real one: a radius of 0.3 with cells of 0.2 gives 1.5, taken as 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, so their real size follows the cell size: 64 cells of 0.1 by 0.1
    // cover 0.64 square units.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour accepts at most six vertices per polygon; with more, dtCreateNavMeshData would fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    Check(solid &&
              rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch),
          "height field");
    // Only the gentle tops of walkable colliders stay walkable; obstacles are never walked on.
    const int triCount = static_cast<int>(g.areas.size());
    // Recast only writes the triangles that are gentle enough, so the rest must start as null. A
    // separate array is needed because marking g.areas directly would make the flat tops of
    // obstacles walkable too.
    std::vector<unsigned char> slopes(g.areas.size(), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(),
                            static_cast<int>(g.verts.size() / 3), g.tris.data(), triCount, slopes.data());
    // The null area is 0, so the minimum stays walkable only where both the collider's layer and
    // the slope allow it.
    for (size_t i = 0; i < g.areas.size(); ++i)
        g.areas[i] = std::min(g.areas[i], slopes[i]);
    Check(rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), g.tris.data(),
                               g.areas.data(), triCount, *solid, cfg.walkableClimb),
          "rasterising");
    // This filter can make spans walkable again, so it runs before the ledge filter, whose result
    // it would otherwise override.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    Check(chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf),
          "compact height field");
    solid.reset();
    // Pulls the walkable area in by the agent's radius, so an agent's centre may follow a
    // polygon's edge without its body entering a wall. The distance field and the regions are
    // built from the shrunken area, and the regions need the distance field.
    Check(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf), "erosion");
    Check(rcBuildDistanceField(&ctx, *chf), "distance field");
    Check(rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea), "regions");

    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    Check(contours && rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours),
          "contours");
    Owned<rcPolyMesh, rcFreePolyMesh> poly(rcAllocPolyMesh());
    Check(poly && rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly), "polygons");
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    Check(detail && rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                          *detail),
          "detail mesh");
    // Erosion and the region size limit can remove all the ground even though walkable triangles
    // went in; that is an empty result, not an error.
    if (poly->npolys == 0) return nullptr;

    // rcBuildPolyMesh leaves every flag 0, which the query filter would exclude.
    for (int i = 0; i < poly->npolys; ++i)
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? walkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    // The cell size comes from cfg, not from the settings, because it may have been enlarged; the
    // polygon vertices are stored in these cells.
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    Check(dtCreateNavMeshData(&params, &data, &size), "mesh data (too many vertices?)");

    // The constructor is private, so make_unique can't reach it. From here on a throw destroys the
    // half-built mesh through out, which also keeps the live count right.
    std::unique_ptr<NavMesh> out(new NavMesh());
    out->mesh = dtAllocNavMesh();
    // Nothing owns the data yet and Check throws, so it has to be freed first.
    if (!out->mesh) dtFree(data);
    Check(out->mesh != nullptr, "mesh allocation");
    // With DT_TILE_FREE_DATA the mesh owns the data once its tile is in; a failed init leaves it ours.
    if (dtStatusFailed(out->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Check(false, "mesh init");
    }
    out->query = dtAllocNavMeshQuery();
    // 2048 is the size of the query's node pool, which limits how far one path search can spread.
    Check(out->query && dtStatusSucceed(out->query->init(out->mesh, 2048)), "query init");
    out->polygons = poly->npolys;
    return out;
}

bool NavMesh::FindNearest(glm::vec3 position, glm::vec3 halfExtents, dtPolyRef& ref,
                          glm::vec3& nearest) const {
    dtQueryFilter filter;
    ref = 0;
    // The point goes into a local array first, so nearest keeps its old value when no polygon is
    // found.
    float point[3];
    const dtStatus status = query->findNearestPoly(&position.x, &halfExtents.x, &filter, &ref, point);
    if (dtStatusFailed(status) || ref == 0) return false;
    nearest = {point[0], point[1], point[2]};
    return true;
}

} // namespace platform
