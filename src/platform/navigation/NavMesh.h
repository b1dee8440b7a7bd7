#pragma once

#include "platform/navigation/NavMeshSettings.h"

#include <DetourNavMesh.h>
#include <glm/glm.hpp>
#include <memory>

class dtNavMeshQuery;

namespace platform {

class Scene;

// A scene's walkable polygons (Recast) with a query object over them (Detour). Immutable once
// built; the crowd walks on it.
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Rasterises the active, enabled colliders of the scene: tops of those on the walkable layer,
    // minus the volumes of those on the obstacle layer. Null when nothing walkable comes out (no
    // such collider, or all of it covered). Walks every behaviour and voxelises the world: costly,
    // done once per scene load.
    static std::unique_ptr<NavMesh> Build(const Scene& scene, const NavMeshSettings& settings = {});

    // The polygon nearest to `position` within `halfExtents`, and the closest point on it. Detour can
    // report success with no polygon, so only a non-zero reference counts.
    bool FindNearest(glm::vec3 position, glm::vec3 halfExtents, dtPolyRef& ref, glm::vec3& nearest) const;

    dtNavMesh* Detour() const { return mesh; }
    dtNavMeshQuery* Query() const { return query; }
    int PolygonCount() const { return polygons; }

    // Meshes alive in the process: a scene switch must free the old one.
    static int LiveCount() { return live; }

private:
    NavMesh();
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygons = 0;
    static inline int live = 0;
};

} // namespace platform
