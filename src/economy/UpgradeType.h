#pragma once

#include <nlohmann/json_fwd.hpp>

// The kind of an upgrade button.
enum class UpgradeType : int { AddCharacter = 0, Incomeup = 1, Merge = 2, RodEnhance = 3 };

namespace platform {
struct ReadContext;
template <class T>
struct ValueIO;

// Content form: "AddCharacter", "Incomeup", "Merge", "RodEnhance" or 0-3.
template <>
struct ValueIO<UpgradeType> {
    static void Read(UpgradeType& value, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const UpgradeType& value);
};
} // namespace platform
