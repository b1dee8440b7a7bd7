/*
 * Keeps two process-wide tables: shaders by name, and property names with their ids. Each table is
 * created inside a function on first use, so it is ready even for callers that run during static
 * initialisation.
 */
#include "platform/render/Shader.h"

#include <deque>
#include <unordered_map>

namespace platform {

namespace {
struct PropertyTable {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names; // names[id - 1]
};
PropertyTable& Table() {
    static PropertyTable table;
    return table;
}
// A deque does not move its elements when it grows at the end, so pointers from Find and Register
// stay valid; a vector would break them.
std::deque<Shader>& Shaders() {
    static std::deque<Shader> shaders;
    return shaders;
}
} // namespace

Shader* Shader::Find(std::string_view name) {
    for (Shader& s : Shaders())
        if (s.name == name) return &s;
    return nullptr;
}

Shader* Shader::Register(std::string_view name) {
    if (Shader* known = Find(name)) return known;
    Shader& made = Shaders().emplace_back();
    made.name = std::string(name);
    return &made;
}

int Shader::PropertyToID(std::string_view name) {
    PropertyTable& t = Table();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    t.names.emplace_back(name);
    // Taken after the append, so the first name gets id 1 and 0 is never handed out.
    const int id = static_cast<int>(t.names.size());
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    const PropertyTable& t = Table();
    return id >= 1 && static_cast<size_t>(id) <= t.names.size() ? t.names[static_cast<size_t>(id) - 1] : none;
}

} // namespace platform
