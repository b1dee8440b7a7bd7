#pragma once

#include <string>
#include <string_view>

namespace platform {

// A shader known by name. The backends draw them; the engine only names them, so content and
// code refer to one as they would to a shader asset.
class Shader {
public:
    std::string name;

    // The shader registered under the name, or none. Registering a name again keeps the first.
    static Shader* Find(std::string_view name);
    static Shader* Register(std::string_view name);

    // One id per property name for the whole process, handed out on first use (from 1). The same
    // name always gives the same id.
    static int PropertyToID(std::string_view name);
    // The name behind an id (the backend sets uniforms by name); empty for an id never handed out.
    static const std::string& PropertyName(int id);
};

} // namespace platform
