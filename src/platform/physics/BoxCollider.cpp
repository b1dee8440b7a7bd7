#include "platform/physics/BoxCollider.h"

#include "platform/assets/JsonFields.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

void BoxCollider::CheckContent(ReadContext& ctx) const {
    if (isTrigger || !gameObject || (size.x != 0.0f && size.z != 0.0f)) return;
    const char* walkable = NavMeshSettings{}.walkableLayerName;
    if (gameObject->layer != Layers::NameToLayer(walkable)) return;
    ReadContext::Scope field(ctx, "size");
    ctx.Fail(std::string("expected a width (x) and a length (z) above 0 on the walkable layer '") + walkable +
             "': a box without either has no ground to walk on");
}

Bounds BoxCollider::GetBounds() const {
    return TransformBounds(transform->LocalToWorldMatrix(), Bounds(center, size));
}

bool BoxCollider::IntersectRay(const Ray& ray, float& distance, glm::vec3& normal) const {
    const glm::mat4 toWorld = transform->LocalToWorldMatrix();
    // A box squashed flat by a zero scale has no inside to enter.
    const float det = glm::determinant(glm::mat3(toWorld));
    if (!(std::abs(det) > 0.0f) || !std::isfinite(det)) return false;
    const glm::mat4 toLocal = glm::inverse(toWorld);

    // The ray's parameter survives the affine map, so local t is world distance along the unit ray.
    const glm::vec3 o(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 d(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 half = glm::abs(size) * 0.5f;
    const glm::vec3 lo = center - half, hi = center + half;

    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float tNear = (lo[i] - o[i]) / d[i];
        float tFar = (hi[i] - o[i]) / d[i];
        float sign = -1.0f; // entering through the low face
        if (tNear > tFar) {
            std::swap(tNear, tFar);
            sign = 1.0f;
        }
        if (tNear > enter) {
            enter = tNear;
            enterAxis = i;
            enterSign = sign;
        }
        exit = std::min(exit, tFar);
    }
    if (enterAxis < 0 || enter > exit || enter < 0.0f) return false; // missed, behind, or starting inside

    glm::vec3 localNormal(0.0f);
    localNormal[enterAxis] = enterSign;
    // Normals map by the inverse transpose, which keeps them outward under scale and mirroring.
    normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * localNormal);
    distance = enter;
    return std::isfinite(distance);
}

} // namespace platform
