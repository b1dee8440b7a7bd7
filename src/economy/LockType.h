#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

// How a lock opens.
enum class LockType : int { Money = 0, OpenArea = 1 };

// What opens a lock of a kind: the code keys on this, never on the kind itself.
enum class LockTrigger {
    price,            // a tap once requireMoney is paid; shows the price, highlighted when affordable
    finishedBuilding, // any finished building; shows lockIcon, ignores taps
};

// A new kind is a value above and a row below (with a new trigger, the code for it too).
struct LockKind {
    LockType type;
    std::string_view name; // in content (besides the number) and in the --dump-ui lines
    LockTrigger trigger;
};

// In number order: row i is the kind numbered i.
inline constexpr std::array lockKinds{
    LockKind{LockType::Money, "Money", LockTrigger::price},
    LockKind{LockType::OpenArea, "OpenArea", LockTrigger::finishedBuilding},
};

static_assert(
    [] {
        for (std::size_t i = 0; i < lockKinds.size(); ++i)
            if (static_cast<std::size_t>(lockKinds[i].type) != i) return false;
        return true;
    }(),
    "lockKinds: row i must be the kind numbered i");

// The row of that kind, or none for a number outside the table.
constexpr const LockKind* FindLockKind(LockType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < lockKinds.size() ? &lockKinds[i] : nullptr;
}

// The row of that name, or none.
constexpr const LockKind* FindLockKind(std::string_view name) {
    for (const LockKind& kind : lockKinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

// Whether a lock of that kind opens by `trigger`; a number outside the table opens by nothing.
constexpr bool OpensBy(LockType type, LockTrigger trigger) {
    const LockKind* kind = FindLockKind(type);
    return kind && kind->trigger == trigger;
}

namespace platform {
struct ReadContext;
template <class T>
struct ValueIO;

// Content form: a name of lockKinds or its number. Written as the number.
template <>
struct ValueIO<LockType> {
    static void Read(LockType& value, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const LockType& value);
};
} // namespace platform
