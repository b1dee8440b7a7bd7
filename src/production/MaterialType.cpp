// Content form of the material kinds.
#include "production/MaterialType.h"

#include "economy/NamedEnum.h"

namespace platform {

void ValueIO<MaterialType>::Read(MaterialType& value, const nlohmann::json& j, ReadContext& ctx) {
    if (ctx.lenient) {
        // The saved record: its number as stored, so a record of a newer game loses nothing;
        // users guard a kind they lack.
        int raw = 0;
        reflect::ReadInteger(raw, j, ctx);
        value = static_cast<MaterialType>(raw);
        return;
    }
    static constexpr auto names = NamesOf(materialKinds);
    ReadNamedEnum(value, j, ctx, names, "a material type");
}

nlohmann::ordered_json ValueIO<MaterialType>::Write(const MaterialType& value) {
    return static_cast<int>(value);
}

} // namespace platform
