// Content form of the lock kinds.
#include "economy/LockType.h"

#include "economy/NamedEnum.h"

namespace platform {

// Row order gives the value, so "OpenArea" at index 1 and the number 1 both read as
// LockType::OpenArea; 2 ends in ctx.Fail.
void ValueIO<LockType>::Read(LockType& value, const nlohmann::json& j, ReadContext& ctx) {
    static constexpr auto names = NamesOf(lockKinds);
    ReadNamedEnum(value, j, ctx, names, "a lock type");
}

nlohmann::ordered_json ValueIO<LockType>::Write(const LockType& value) {
    return static_cast<int>(value);
}

} // namespace platform
