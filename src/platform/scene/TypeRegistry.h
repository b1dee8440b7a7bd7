#pragma once

// Maps type names to factories and to the reflection walkers of each registered type, one
// registry per polymorphic root (behaviours, data assets, the framework's components).

#include "platform/assets/JsonFields.h"
#include "platform/scene/Reflection.h"

#include <cxxabi.h>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace platform {

template <class Root>
struct TypeEntry {
    std::string name;
    std::type_index type{typeid(void)};
    std::unique_ptr<Root> (*create)() = nullptr;
    void (*copyFields)(Root& dst, const Root& src, CloneContext& ctx) = nullptr;
    void (*remap)(Root& object, CloneContext& ctx) = nullptr;
    void (*read)(Root& object, const nlohmann::json& j, ReadContext& ctx) = nullptr;
    void (*write)(const Root& object, nlohmann::ordered_json& out, const WriteContext& ctx) = nullptr;
};

template <class Root>
class TypeRegistry {
public:
    using Entry = TypeEntry<Root>;

    // Keys a behaviour's own JSON object may hold besides its fields.
    static inline std::initializer_list<const char*> reservedKeys = {"type"};

    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Root, T>);
        if (byType.count(std::type_index(typeid(T)))) return;
        Entry& e = entries.emplace_back();
        e.name = std::move(name);
        e.type = std::type_index(typeid(T));
        e.create = []() -> std::unique_ptr<Root> { return std::make_unique<T>(); };
        e.copyFields = [](Root& dst, const Root& src, CloneContext& ctx) {
            if constexpr (reflect::Reflected<T>)
                reflect::CopyFields(static_cast<T&>(dst), static_cast<const T&>(src), ctx);
        };
        e.remap = [](Root& object, CloneContext& ctx) {
            if constexpr (reflect::Reflected<T>) {
                reflect::Remapper r{ctx};
                static_cast<T&>(object).Fields(r);
            }
        };
        e.read = [](Root& object, const nlohmann::json& j, ReadContext& ctx) {
            reflect::ReadFields(static_cast<T&>(object), j, ctx, reservedKeys);
        };
        e.write = [](const Root& object, nlohmann::ordered_json& out, const WriteContext& ctx) {
            // Named: a range-for over items() of a temporary would outlive the temporary.
            auto fields = reflect::WriteFields(static_cast<const T&>(object), ctx);
            for (auto& [k, v] : fields.items()) out[k] = v;
        };
        byName[e.name] = &e;
        byType[e.type] = &e;
    }

    static const Entry* Find(std::string_view name) {
        auto it = byName.find(std::string(name));
        return it == byName.end() ? nullptr : it->second;
    }
    static const Entry* Find(std::type_index type) {
        auto it = byType.find(type);
        return it == byType.end() ? nullptr : it->second;
    }
    // Throws std::out_of_range for an unregistered type.
    static const Entry& Of(const Root& object) {
        if (const Entry* e = Find(std::type_index(typeid(object)))) return *e;
        throw std::out_of_range(std::string("type not registered: ") + typeid(object).name());
    }
    static const std::deque<Entry>& Entries() { return entries; }

private:
    static inline std::deque<Entry> entries;
    static inline std::unordered_map<std::string, Entry*> byName;
    static inline std::unordered_map<std::type_index, Entry*> byType;
};

template <class T>
std::string TypeDisplayName() {
    if constexpr (reflect::HasRoot<T>) {
        if (auto* e = TypeRegistry<typename T::ReflectionRoot>::Find(std::type_index(typeid(T)))) return e->name;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

using BehaviourRegistry = TypeRegistry<SceneBehaviour>;
using DataAssetRegistry = TypeRegistry<DataAsset>;

} // namespace platform
