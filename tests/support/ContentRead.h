#pragma once

#include "core/EntityComponent.h"
#include "platform/assets/JsonFields.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

#include <nlohmann/json.hpp>
#include <string>

namespace support {

// One field of a component as the content loader reads it from an entity holder of `file`
// ({"components": [{"type": TYPE, MEMBER: VALUE}]}): a read error names that file.
template <class C, class V>
V ReadComponentField(const std::string& file, const std::string& type, const std::string& member,
                     const std::string& value, V C::*field) {
    platform::Scene scene("content", true);
    auto* holder = scene.CreateObject(type)->AddBehaviour<Tamsel::EntityComponent>();
    platform::ReadContext ctx;
    ctx.file = file;
    platform::BehaviourRegistry::Find("EntityComponent")
        ->read(*holder,
               nlohmann::json::parse(R"({"components": [{"type": ")" + type + R"(", ")" + member +
                                     "\": " + value + "}]}"),
               ctx);
    return static_cast<C&>(*holder->components.at(0)).*field;
}

} // namespace support
