#pragma once

#include "platform/physics/RaycastHit.h"
#include "platform/scene/SceneBehaviour.h"

#include <glm/glm.hpp>

namespace platform {

class Scene;

// Which extra depth textures a camera renders (a flag set).
enum class DepthTextureMode : int { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(DepthTextureMode set, DepthTextureMode flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// A perspective camera looking along its transform's +z with +y up, covering the whole Screen.
//
// Screen points are pixels with the origin at the bottom left; viewport points run from (0, 0) at
// the bottom left to (1, 1) at the top right. In both, z is the depth: the distance in front of the
// camera measured along its forward axis (negative behind it).
//
// ViewMatrix and ProjectionMatrix are OpenGL-style (the eye looks down -z, clip depth -1..1). That
// view flips z, so a triangle whose (b - a) x (c - a) points out of a mesh (Mesh's convention) is
// seen clockwise on screen: the GL backend culls with glFrontFace(GL_CW).
class Camera : public SceneBehaviour {
public:
    static constexpr unsigned sceneRoles = cameraRole;
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    glm::vec4 backgroundColor{0.192f, 0.302f, 0.475f, 0.0f}; // transparent, so captures keep alpha
    bool isMain = true;
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    // The first enabled main camera on an active object of the running scene, or none.
    static Camera* main();
    static Camera* main(const Scene& scene);

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;

    // From the near plane through the point (its z is ignored); the direction is unit length.
    Ray ScreenPointToRay(glm::vec3 screen) const;
    Ray ViewportPointToRay(glm::vec3 viewport) const;

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("backgroundColor", backgroundColor);
        v("isMain", isMain);
    }

private:
    glm::vec2 HalfTangents() const;
};

} // namespace platform
