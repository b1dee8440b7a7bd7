/*
 * Finds the main camera of a scene and converts points between world, viewport and screen space.
 * Screen conversions go through viewport space, and the viewport ones share HalfTangents, so they
 * agree with one another and with the projection matrix. Lens values are made usable on each read
 * while the fields keep what content gave them. The transform's rotation is normalized before each
 * use because the maths here takes a unit quaternion.
 */
#include "platform/render/Camera.h"

#include "platform/Engine.h"
#include "platform/math/Math.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

Camera* Camera::main() {
    Scene* scene = Engine::current ? Engine::current->ActiveScene() : nullptr;
    return scene ? main(*scene) : nullptr;
}

// The cast is unchecked, so it relies on cameraRole being carried by Camera behaviours alone.
Camera* Camera::main(const Scene& scene) {
    // Not cached: the answer must follow cameras being enabled, moved between objects or deactivated.
    for (SceneBehaviour* b : scene.WithRole(cameraRole))
        if (auto* c = static_cast<Camera*>(b); c->isMain && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

// At least 1, so that a Screen of zero size gives neither a zero aspect nor a division by zero.
int Camera::PixelWidth() const {
    return std::max(1, Screen::width);
}
int Camera::PixelHeight() const {
    return std::max(1, Screen::height);
}
float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

namespace {

// Content can give any lens. At 180 degrees or more the half tangent turns negative (a mirrored
// picture), at 0 it is 0 (divisions by zero); NaN goes to the narrow end like Clamp does.
float UsableFieldOfView(float degrees) {
    return Clamp(degrees, 1e-3f, 179.0f);
}
float UsableNear(float nearPlane) {
    return nearPlane > 1e-5f && std::isfinite(nearPlane) ? nearPlane : 1e-5f;
}
float UsableFar(float nearPlane, float farPlane) {
    // The projection divides by far - near.
    const float minFar = nearPlane * 1.001f + 1e-5f;
    // With near 0.3 the smallest far is 0.30031, so a far plane of 0.2 is raised to that.
    return farPlane > minFar && std::isfinite(farPlane) ? farPlane : minFar;
}

} // namespace

// Half the width and height of the view at depth 1. At 60 degrees and 16:9 this is about (1.026,
// 0.577).
glm::vec2 Camera::HalfTangents() const {
    const float halfHeight = std::tan(glm::radians(UsableFieldOfView(fieldOfView)) * 0.5f);
    return {halfHeight * Aspect(), halfHeight};
}

glm::mat4 Camera::ViewMatrix() const {
    // Scale is not part of a camera's view.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), transform->GetPosition()) *
                            glm::mat4_cast(glm::normalize(transform->GetRotation()));
    // The inverse leaves the camera looking along +z; the flip then turns a point 5 units ahead
    // into z = -5, as the projection expects.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float nearPlane = UsableNear(nearClipPlane);
    return glm::perspective(glm::radians(UsableFieldOfView(fieldOfView)), Aspect(), nearPlane,
                            UsableFar(nearPlane, farClipPlane));
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const glm::quat rotation = glm::normalize(transform->GetRotation());
    // The conjugate of a unit quaternion is its inverse, so this undoes the camera's rotation.
    const glm::vec3 local = glm::conjugate(rotation) * (world - transform->GetPosition());
    // A point in the camera's own plane projects nowhere; give the centre rather than infinities.
    if (local.z == 0.0f) return {0.5f, 0.5f, 0.0f};
    const glm::vec2 half = HalfTangents();
    // Dividing by depth gives the perspective: at 60 degrees, a point 0.577 up at depth 1 and one
    // 1.155 up at depth 2 both land on y = 1. Behind the camera the negative depth mirrors x and
    // y, so callers must check z before using them.
    return {0.5f + 0.5f * local.x / (local.z * half.x), 0.5f + 0.5f * local.y / (local.z * half.y), local.z};
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    const glm::vec2 half = HalfTangents();
    const float depth = viewport.z;
    const glm::vec3 local((viewport.x * 2.0f - 1.0f) * half.x * depth,
                          (viewport.y * 2.0f - 1.0f) * half.y * depth, depth);
    return transform->GetPosition() + glm::normalize(transform->GetRotation()) * local;
}

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()),
            screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()),
            viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(glm::vec3 viewport) const {
    const glm::vec2 half = HalfTangents();
    const glm::vec3 localDirection((viewport.x * 2.0f - 1.0f) * half.x, (viewport.y * 2.0f - 1.0f) * half.y,
                                   1.0f);
    const glm::quat rotation = glm::normalize(transform->GetRotation());
    Ray ray;
    // Needs localDirection before normalizing: its z is 1, so the scaled vector ends exactly on
    // the near plane, even towards the corners. Distances along the ray therefore count from that
    // plane, not from the camera's position.
    ray.origin = transform->GetPosition() + rotation * (localDirection * UsableNear(nearClipPlane));
    ray.direction = glm::normalize(rotation * localDirection);
    return ray;
}

Ray Camera::ScreenPointToRay(glm::vec3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

} // namespace platform
