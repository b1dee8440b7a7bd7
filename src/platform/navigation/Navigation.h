#pragma once

#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSettings.h"

#include <memory>
#include <vector>

class dtCrowd;

namespace platform {

class Engine;
class Scene;

// One scene's walkable mesh and the crowd of its agents. The mesh is built from the scene's
// colliders (see NavMeshSettings for the layers) and rebuilt when a collider on one of those layers
// joins the scene (a level copied in after the load); agents walking then rejoin the new crowd
// where they stand, and one the new mesh no longer holds becomes invalid. Moving, activating or
// deactivating a collider later does not rebuild.
class Navigation {
public:
    // The running scene's navigation (InstallNavigation keeps it), or null.
    static inline Navigation* current = nullptr;

    explicit Navigation(Scene& scene, NavMeshSettings settings = {});
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Takes in agents and colliders that joined the scene since the last look and rebuilds the mesh
    // if one of the colliders matters (costly: see NavMesh::Build). Whether a mesh exists.
    bool Refresh();
    bool HasMesh() const { return mesh != nullptr; }
    const NavMesh* Mesh() const { return mesh.get(); }
    Scene& GetScene() const { return scene; }
    const NavMeshSettings& Settings() const { return settings; }

    // Whether the scene has anywhere to walk: asks its running navigation, else builds a mesh once
    // and drops it (costly).
    static bool HasWalkableSurface(Scene& scene);

    // One crowd step: every agent joins or leaves as its flags say, then walks for dt.
    void Step(float dt);

    // Bookkeeping of NavAgent.
    void Sync(NavAgent& agent);
    void Forget(NavAgent& agent);
    void RequestMove(NavAgent& agent);
    NavMeshPathStatus StatusOf(const NavAgent& agent) const;

private:
    struct CrowdFree {
        void operator()(dtCrowd* crowd) const;
    };

    Scene& scene;
    NavMeshSettings settings;
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    std::vector<NavAgent*> agents;
    size_t scanned = 0;
    int walkLayer = -1, blockLayer = -1; // of the last scan
    bool dirty = true;

    void Rebuild();
    void Join(NavAgent& agent);
    void Leave(NavAgent& agent);
};

// Registers the NavAgent behaviour by that name.
void RegisterNavigationTypes();

// Builds the navigation of every scene the engine makes the running one (freeing the previous
// scene's) and steps its crowd in the engine's navigation phase.
void InstallNavigation(Engine& engine);

} // namespace platform
