#pragma once

namespace platform {

// How a scene's walkable mesh is built. The defaults suit the game's walkers: radius about 0.3,
// height 2, steps up to 0.3; cells of a third of the radius keep 0.3-wide gaps between obstacles
// from closing or opening by a whole cell.
struct NavMeshSettings {
    // Top faces of colliders on this layer are walked on.
    const char* walkableLayerName = "Ground";
    // Colliders on this layer block walking where they stand (their volume is cut out).
    const char* obstacleLayerName = "Obstacle";

    float agentRadius = 0.3f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45.0f; // degrees
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
};

} // namespace platform
