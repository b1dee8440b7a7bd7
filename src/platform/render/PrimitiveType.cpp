/*
 * Converts primitive types to and from names and reads and writes them as JSON. Both directions
 * use one table indexed by the enum's value, so the table's order must match the enum's.
 */
#include "platform/render/PrimitiveType.h"

#include "platform/assets/JsonFields.h"

namespace platform {

namespace {
constexpr const char* names[PrimitiveTypeCount] = {"Box",     "Sphere", "Cylinder", "Cone",
                                                   "Capsule", "Plane",  "Quad"};

std::string NameList() {
    std::string list;
    for (const char* n : names)
        list += (list.empty() ? "" : ", ") + std::string(n);
    return list;
}
} // namespace

const char* PrimitiveTypeName(PrimitiveType type) {
    const int i = static_cast<int>(type);
    // A value outside the enum gives an empty string instead of reading past the table; Write then
    // emits that.
    return i >= 0 && i < PrimitiveTypeCount ? names[i] : "";
}

// The match is exact, including case, and type is left untouched when nothing matches.
bool PrimitiveTypeFromName(std::string_view name, PrimitiveType& type) {
    for (int i = 0; i < PrimitiveTypeCount; ++i)
        if (name == names[i]) {
            type = static_cast<PrimitiveType>(i);
            return true;
        }
    return false;
}

void ValueIO<PrimitiveType>::Read(PrimitiveType& type, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_string()) {
        if (!PrimitiveTypeFromName(j.get<std::string>(), type))
            ctx.Fail("expected a primitive (" + NameList() + "), found '" + j.get<std::string>() + "'");
        return;
    }
    // A number written as 1.0 is a float to the JSON library, so it is not taken here and ends in
    // the error below.
    if (j.is_number_integer()) {
        int raw = 0;
        reflect::ReadInteger(raw, j, ctx);
        if (raw < 0 || raw >= PrimitiveTypeCount)
            ctx.Fail("expected a primitive number in [0, " + std::to_string(PrimitiveTypeCount - 1) + "]");
        type = static_cast<PrimitiveType>(raw);
        return;
    }
    ctx.Fail("expected a primitive (" + NameList() + "), found " + std::string(j.type_name()));
}

nlohmann::ordered_json ValueIO<PrimitiveType>::Write(const PrimitiveType& type) {
    return PrimitiveTypeName(type);
}

} // namespace platform
