#pragma once

// Maps type names to factories and to the reflection walkers of each registered type, one
// registry per polymorphic root (behaviours, data assets, the framework's components).

#include "platform/assets/JsonFields.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneBehaviour.h"

#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace platform {

// The C++ name without namespaces.
inline std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

template <class Root>
struct TypeEntry {
    std::string name;
    std::type_index type{typeid(void)};
    std::unique_ptr<Root> (*create)() = nullptr;
    void (*copyFields)(Root& dst, const Root& src, CloneContext& ctx) = nullptr;
    void (*remap)(Root& object, CloneContext& ctx) = nullptr;
    void (*read)(Root& object, const nlohmann::json& j, ReadContext& ctx) = nullptr;
    // read, with more keys the object's JSON may hold besides its fields (a behaviour's "enabled").
    void (*readReserving)(Root& object, const nlohmann::json& j, ReadContext& ctx,
                          std::initializer_list<const char*> reserved) = nullptr;
    // Throws std::out_of_range when something the object owns is of an unregistered type.
    void (*check)(const Root& object) = nullptr;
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
        e.create = []() -> std::unique_ptr<Root> {
            auto made = std::make_unique<T>();
            if constexpr (std::is_base_of_v<SceneBehaviour, T>) SetPhasesOf<T>(*made);
            return made;
        };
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
        e.readReserving = [](Root& object, const nlohmann::json& j, ReadContext& ctx,
                             std::initializer_list<const char*> reserved) {
            reflect::ReadFields(static_cast<T&>(object), j, ctx, reserved);
        };
        e.check = [](const Root& object) {
            if constexpr (reflect::Reflected<T>) {
                reflect::Checker c;
                const_cast<T&>(static_cast<const T&>(object)).Fields(c);
            }
        };
        e.write = [](const Root& object, nlohmann::ordered_json& out, const WriteContext& ctx) {
            // Named: a range-for over items() of a temporary would outlive the temporary.
            auto fields = reflect::WriteFields(static_cast<const T&>(object), ctx);
            for (auto& [k, v] : fields.items())
                out[k] = v;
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
    // The registered name, else the C++ name of the object's dynamic type (for dumps of objects
    // made in code).
    static std::string NameOf(const Root& object) {
        if (const Entry* e = Find(std::type_index(typeid(object)))) return e->name;
        return DemangledName(typeid(object));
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
        if (auto* e = TypeRegistry<typename T::ReflectionRoot>::Find(std::type_index(typeid(T))))
            return e->name;
    }
    return DemangledName(typeid(T));
}

using BehaviourRegistry = TypeRegistry<SceneBehaviour>;
using DataAssetRegistry = TypeRegistry<DataAsset>;

} // namespace platform
