#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// The project's layer table: 32 numbered layers with names.
class Layers {
public:
    static int NameToLayer(std::string_view name) {
        for (int i = 0; i < 32; ++i)
            if (!names()[i].empty() && names()[i] == name) return i;
        return -1;
    }
    static const std::string& LayerToName(int layer) {
        static const std::string none;
        return layer >= 0 && layer < 32 ? names()[layer] : none;
    }
    static void SetName(int layer, std::string name) {
        if (layer >= 0 && layer < 32) names()[layer] = std::move(name);
    }
    static void ResetToDefaults() {
        names() = {};
        names()[0] = "Default";
        names()[1] = "TransparentFX";
        names()[2] = "Ignore Raycast";
        names()[4] = "Water";
        names()[5] = "UI";
    }

private:
    static std::array<std::string, 32>& names() {
        static std::array<std::string, 32> table = [] {
            std::array<std::string, 32> t{};
            t[0] = "Default";
            t[1] = "TransparentFX";
            t[2] = "Ignore Raycast";
            t[4] = "Water";
            t[5] = "UI";
            return t;
        }();
        return table;
    }
};

// A set of layers, one bit per layer number. Content writes it as a number or a list of names.
struct LayerMask {
    int value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1; }
    static LayerMask Everything() { return {-1}; }
    static constexpr int DefaultRaycastLayers = ~(1 << 2); // all but "Ignore Raycast"
};

} // namespace platform
