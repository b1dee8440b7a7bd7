/*
 * Turns a scene into JSON by walking its objects in creation order and, for each, its behaviours
 * in attachment order. The ordered JSON type keeps keys as inserted, so the output order is
 * stable. Position and rotation are world values, while the scale is the object's local one.
 */
#include "platform/scene/SceneDump.h"

#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

namespace platform {

namespace {

nlohmann::ordered_json Vec(const glm::vec3& v) {
    return nlohmann::ordered_json::array({v.x, v.y, v.z});
}

} // namespace

nlohmann::ordered_json DumpScene(const Scene& scene) {
    using J = nlohmann::ordered_json;
    const WriteContext ctx;
    J objects = J::array();
    for (const auto& o : scene.Objects()) {
        J obj = J::object();
        obj["name"] = o->name;
        obj["active"] = o->ActiveSelf();
        obj["layer"] = o->layer;
        obj["position"] = Vec(o->transform.GetPosition());
        const glm::quat r = o->transform.GetRotation();
        // Written x, y, z, w, so no rotation reads [0, 0, 0, 1], although glm's constructor takes
        // w first.
        obj["rotation"] = J::array({r.x, r.y, r.z, r.w});
        obj["scale"] = Vec(o->transform.localScale);
        J behaviours = J::array();
        for (const auto& b : o->behaviours) {
            J entry = J::object();
            // Behaviours the content cannot name (made in code) still show up, without fields.
            const SceneBehaviour& behaviour = *b; // typeid of a plain reference: no side effect to warn of
            const auto* type = BehaviourRegistry::Find(std::type_index(typeid(behaviour)));
            entry["type"] = BehaviourRegistry::NameOf(*b);
            entry["enabled"] = b->enabled;
            // Adds the reflected fields beside the two keys above; a field of the same name would
            // replace the value.
            if (type) type->write(*b, entry, ctx);
            behaviours.push_back(std::move(entry));
        }
        obj["behaviours"] = std::move(behaviours);
        objects.push_back(std::move(obj));
    }
    return J{{"scene", scene.name}, {"objects", std::move(objects)}};
}

} // namespace platform
