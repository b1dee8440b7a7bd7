#pragma once

#include "core/TypeRow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Tamsel {

class IComponent;
class ComponentGroup;

// The process-wide numbering of component types (id, bit) and group types (slot). Filled once by
// Init from the game's type tables; entity arrays, masks and chunks all rest on it.
class ECSDefinition {
public:
    static inline int TypeNumbers = 0;
    static inline std::unordered_map<std::type_index, int> entityIdTable;
    static inline std::unordered_map<std::type_index, std::int64_t> entityBitTable;
    static inline bool initialized = false;
    static inline std::unordered_map<std::type_index, int> groupIdSlotTable;
    static inline int groupNumbers = 0;

    // A registered group type in slot order, with the factory the entity manager builds its model with.
    struct GroupType {
        std::type_index type;
        std::unique_ptr<ComponentGroup> (*create)();
    };
    static inline std::vector<GroupType> groupTypes;

    // Numbers the component types, then the group types, in table order; later calls do nothing.
    template <class... C, class... G>
    static void Init(const std::tuple<TypeRow<C>...>& components, const std::tuple<TypeRow<G>...>& groups) {
        (void)components;
        (void)groups;
        if (initialized) return;
        initialized = true;
        (RegisterComponent<C>(), ...);
        (RegisterGroup<G>(), ...);
    }

    // 1 << (id mod 64) in 64 bits: a 65th type shares bit 0 with the first.
    static constexpr std::int64_t ComputeBit(int id) {
        return static_cast<std::int64_t>(std::uint64_t{1} << (static_cast<unsigned>(id) % 64u));
    }

    // The lookups throw std::out_of_range for a type that was never registered.
    template <class T>
    static int GetComponentId() {
        static_assert(std::is_base_of_v<IComponent, T>, "not a component type");
        int id = ComponentSlot<T>::id;
        if (id < 0) Unregistered("component", typeid(T).name());
        return id;
    }
    template <class T>
    static std::int64_t GetComponentBit() {
        return ComputeBit(GetComponentId<T>());
    }
    template <class T>
    static int GetComponentGroupIDSlot() {
        static_assert(std::is_base_of_v<ComponentGroup, T>, "not a group type");
        int slot = GroupSlot<T>::slot;
        if (slot < 0) Unregistered("group", typeid(T).name());
        return slot;
    }
    static int GetComponentId(std::type_index type) { return Lookup(entityIdTable, type, "component"); }
    // The same for a run-time type, as AddComponent asks it for every component of every new entity:
    // a type seen before is found by the address of its type_info, without hashing its name.
    static int GetComponentId(const std::type_info& type) {
        RecentType& recent = recentTypes[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % recentTypeCount];
        if (recent.type == &type) return recent.id;
        int id = GetComponentId(std::type_index(type));
        recent = {&type, id};
        return id;
    }
    static std::int64_t GetComponentBit(std::type_index type) {
        return Lookup(entityBitTable, type, "component");
    }
    static int GetComponentGroupIDSlot(std::type_index type) {
        return Lookup(groupIdSlotTable, type, "group");
    }

private:
    // The steps of Init, one type at a time, in registration order. Only Init registers: entities
    // size their arrays by the counts, so the table must not grow once they exist.
    template <class T>
    static void RegisterComponent() {
        static_assert(std::is_base_of_v<IComponent, T> && !std::is_same_v<IComponent, T>);
        std::type_index type(typeid(T));
        if (entityIdTable.count(type)) return;
        int id = TypeNumbers++;
        entityIdTable.emplace(type, id);
        entityBitTable.emplace(type, ComputeBit(id));
        ComponentSlot<T>::id = id;
    }
    template <class T>
    static void RegisterGroup() {
        static_assert(std::is_base_of_v<ComponentGroup, T> && !std::is_abstract_v<T>);
        std::type_index type(typeid(T));
        if (groupIdSlotTable.count(type)) return;
        int slot = groupNumbers++;
        groupIdSlotTable.emplace(type, slot);
        groupTypes.push_back(
            {type, []() -> std::unique_ptr<ComponentGroup> { return std::make_unique<T>(); }});
        GroupSlot<T>::slot = slot;
    }

    // Per-type caches of the tables, so typed lookups on hot paths cost one load.
    template <class T>
    struct ComponentSlot {
        static inline int id = -1;
    };
    template <class T>
    struct GroupSlot {
        static inline int slot = -1;
    };

    struct RecentType { // zero-filled as a static: no type matches a null address
        const std::type_info* type;
        int id;
    };
    static constexpr std::size_t recentTypeCount = 64;
    static inline RecentType recentTypes[recentTypeCount];

    [[noreturn]] static void Unregistered(const char* kind, const char* typeName);
    template <class V>
    static V Lookup(const std::unordered_map<std::type_index, V>& table, std::type_index type,
                    const char* kind) {
        auto it = table.find(type);
        if (it == table.end()) Unregistered(kind, type.name());
        return it->second;
    }
};

} // namespace Tamsel
