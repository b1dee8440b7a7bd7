#pragma once

#include <nlohmann/json_fwd.hpp>

// How a price rule changes the price.
enum class ApplyType : int { Curve = 0, Addition = 1, Multiply = 2 };

namespace platform {
struct ReadContext;
template <class T>
struct ValueIO;

// Content form: "Curve", "Addition", "Multiply" or 0-2.
template <>
struct ValueIO<ApplyType> {
    static void Read(ApplyType& value, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const ApplyType& value);
};
} // namespace platform
