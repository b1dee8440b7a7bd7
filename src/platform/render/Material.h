#pragma once

#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Shader.h"

#include <string_view>

namespace platform {

// A shader with its parameter values.
class Material {
public:
    Shader* shader = nullptr; // not owned; shaders live for the process
    MaterialPropertyBlock properties;

    explicit Material(Shader* s = nullptr) : shader(s) {}

    void SetFloat(std::string_view name, float value) { properties.SetFloat(name, value); }
    void SetFloat(int id, float value) { properties.SetFloat(id, value); }
    float GetFloat(std::string_view name) const { return properties.GetFloat(name); }
    bool HasProperty(std::string_view name) const { return properties.HasFloat(name); }
};

} // namespace platform
