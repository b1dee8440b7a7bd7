#pragma once

#include <string>
#include <string_view>

namespace platform {

class Shader {
public:
    // One id per property name for the whole process, handed out on first use (from 1). The same
    // name always gives the same id.
    static int PropertyToID(std::string_view name);
    // The name behind an id (the backend sets uniforms by name); empty for an id never handed out.
    static const std::string& PropertyName(int id);
};

} // namespace platform
