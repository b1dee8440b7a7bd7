// Content forms of the upgrade enumerations.
#include "economy/ApplyType.h"
#include "economy/NamedEnum.h"
#include "economy/UpgradeType.h"

namespace {
// The table holds no enumerator values, so a name is tied to its enumerator by position alone:
// keep the order in step with the enum. The size is explicit: raising it without adding a name
// leaves an empty last entry.
constexpr std::array<std::string_view, 3> applyTypeNames{"Curve", "Addition", "Multiply"};
constexpr std::array<std::string_view, 4> upgradeTypeNames{"AddCharacter", "Incomeup", "Merge", "RodEnhance"};
} // namespace

namespace platform {

void ValueIO<ApplyType>::Read(ApplyType& value, const nlohmann::json& j, ReadContext& ctx) {
    ReadNamedEnum(value, j, ctx, applyTypeNames, "an apply type");
}

nlohmann::ordered_json ValueIO<ApplyType>::Write(const ApplyType& value) {
    return WriteNamedEnum(value, applyTypeNames);
}

// Read and Write share one table, so renaming an entry changes both.
void ValueIO<UpgradeType>::Read(UpgradeType& value, const nlohmann::json& j, ReadContext& ctx) {
    ReadNamedEnum(value, j, ctx, upgradeTypeNames, "an upgrade type");
}

nlohmann::ordered_json ValueIO<UpgradeType>::Write(const UpgradeType& value) {
    return WriteNamedEnum(value, upgradeTypeNames);
}

} // namespace platform
