#pragma once

#include "platform/assets/JsonFields.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Content form of the economy's small enumerations: a name, or a number in range. Anything else
// is a content error naming the field, so a mistyped rule never silently does nothing.
template <class E, std::size_t N>
void ReadNamedEnum(E& value, const nlohmann::json& j, platform::ReadContext& ctx,
                   const std::array<std::string_view, N>& names, std::string_view what) {
    std::string list;
    for (std::string_view name : names)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == s) {
                value = static_cast<E>(i);
                return;
            }
        ctx.Fail("expected " + std::string(what) + " (" + list + "), found \"" + s + "\"");
    }
    if (j.is_number_integer()) {
        int raw = 0;
        platform::reflect::ReadInteger(raw, j, ctx);
        if (raw >= 0 && static_cast<std::size_t>(raw) < N) {
            value = static_cast<E>(raw);
            return;
        }
    }
    ctx.Fail("expected " + std::string(what) + " (" + list + ") or its number in [0, " +
             std::to_string(N - 1) + "]");
}

// The names of a kind table whose row i is the value numbered i (rows with a `name`).
template <class Row, std::size_t N>
constexpr std::array<std::string_view, N> NamesOf(const std::array<Row, N>& rows) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i)
        names[i] = rows[i].name;
    return names;
}

template <class E, std::size_t N>
nlohmann::ordered_json WriteNamedEnum(E value, const std::array<std::string_view, N>& names) {
    const auto i = static_cast<std::size_t>(value);
    if (i < N) return std::string(names[i]);
    return static_cast<int>(value);
}
