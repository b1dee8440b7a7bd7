#pragma once

#include "platform/render/Shader.h"

#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Per-renderer overrides of shader parameters. A renderer keeps its own copy (Renderer::SetPropertyBlock).
class MaterialPropertyBlock {
public:
    // By property id, in the order first set. A handful per block, so a list beats a map.
    std::vector<std::pair<int, float>> floats;

    void SetFloat(int id, float value) {
        for (auto& [k, v] : floats)
            if (k == id) {
                v = value;
                return;
            }
        floats.emplace_back(id, value);
    }
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    // 0 when the block does not set it.
    float GetFloat(int id) const {
        for (auto& [k, v] : floats)
            if (k == id) return v;
        return 0.0f;
    }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    bool HasFloat(int id) const {
        for (auto& entry : floats)
            if (entry.first == id) return true;
        return false;
    }
    bool HasFloat(std::string_view name) const { return HasFloat(Shader::PropertyToID(name)); }
    void Clear() { floats.clear(); }
    bool IsEmpty() const { return floats.empty(); }
};

} // namespace platform
