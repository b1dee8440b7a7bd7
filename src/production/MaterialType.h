#pragma once

#include "game/ResourcesData.h"

#include <array>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

// Stored by its number in the saved record.
enum class MaterialType : int { wood = 0, rock = 1, mining = 2, clay = 3, crystal = 4 };

// Everything the code keys on a material kind. A new kind is a value above, a row below, its
// template member in ResourcesData and its content (template, work animation state).
struct MaterialKind {
    MaterialType type;
    std::string_view name;          // in content (besides the number) and in the --dump-ui lines
    std::string_view workAnimation; // the worker's animation state at a spot making it
    Tamsel::EntityComponent* ResourcesData::*prefab; // the material's template
};

// In number order: row i is the kind numbered i.
inline constexpr std::array materialKinds{
    MaterialKind{MaterialType::wood, "wood", "WoodCut", &ResourcesData::woodMaterialPrefab},
    MaterialKind{MaterialType::rock, "rock", "Pickaxe", &ResourcesData::rockMaterialPrefab},
    MaterialKind{MaterialType::mining, "mining", "Mining", &ResourcesData::miningMaterialPrefab},
    MaterialKind{MaterialType::clay, "clay", "Dig", &ResourcesData::clayMaterialPrefab},
    MaterialKind{MaterialType::crystal, "crystal", "Chisel", &ResourcesData::crystalMaterialPrefab},
};

static_assert(
    [] {
        for (std::size_t i = 0; i < materialKinds.size(); ++i)
            if (static_cast<std::size_t>(materialKinds[i].type) != i) return false;
        return true;
    }(),
    "materialKinds: row i must be the kind numbered i");

// The row of that kind, or none for a number outside the table (a saved record may hold one).
constexpr const MaterialKind* FindMaterialKind(MaterialType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < materialKinds.size() ? &materialKinds[i] : nullptr;
}

// The row of that name, or none.
constexpr const MaterialKind* FindMaterialKind(std::string_view name) {
    for (const MaterialKind& kind : materialKinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

namespace platform {
struct ReadContext;
template <class T>
struct ValueIO;

// Content form: a name of materialKinds or its number. The saved record (lenient reading) keeps
// the bare number it stores, one outside the table too. Written as the number.
template <>
struct ValueIO<MaterialType> {
    static void Read(MaterialType& value, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const MaterialType& value);
};
} // namespace platform
