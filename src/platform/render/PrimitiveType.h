#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace platform {

// The built-in meshes (see Mesh's factories). Content names them ("Box") or gives their number.
enum class PrimitiveType : int { Box = 0, Sphere, Cylinder, Cone, Capsule, Plane, Quad };

inline constexpr int PrimitiveTypeCount = 7;

const char* PrimitiveTypeName(PrimitiveType type);
// False for an unknown name.
bool PrimitiveTypeFromName(std::string_view name, PrimitiveType& type);

struct ReadContext;
template <class T>
struct ValueIO;

// Content form: a name, or a number in range; anything else is a content error.
template <>
struct ValueIO<PrimitiveType> {
    static void Read(PrimitiveType& type, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const PrimitiveType& type);
};

} // namespace platform
