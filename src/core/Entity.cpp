/*
 * Stores an entity's component pointers and group indices in one pool block, packed by type id or,
 * above 64 types, as a full table. Make puts the first block right behind the object, while the
 * public constructor allocates it apart. AddComponent keeps the packed pointers in id order and
 * calls MoveToBlock when a new type finds no room. For an entity from Make, the place behind it
 * then stays unused until the entity is deleted. The destructor and MoveToBlock ask OwnsBlock
 * before they free a block.
 */
#include "core/Entity.h"

#include <algorithm>
#include <stdexcept>

namespace Tamsel {

namespace {

std::size_t GroupCount() {
    return static_cast<std::size_t>(ECSDefinition::groupNumbers);
}

void RequireNumbering() {
    if (!ECSDefinition::initialized) throw std::logic_error("Entity built before ECSDefinition::Init");
}

} // namespace

// Block layout: the component pointers, then the group indices (the block is 16-aligned, so the
// ints after the pointers are aligned too).
std::size_t Entity::BlockBytes(std::size_t capacity, std::size_t groupCount) {
    return capacity * sizeof(IComponent*) + groupCount * sizeof(std::int32_t);
}

std::size_t Entity::BlockBytes() const {
    return BlockBytes(components.capacity, groupIds.size());
}

std::uint16_t Entity::CapacityFor(std::size_t componentCapacity) {
    const auto typeCount = static_cast<std::size_t>(ECSDefinition::TypeNumbers);
    // Above 64 types the request is ignored and every type gets a slot. Otherwise it is capped:
    // asking for 5 with 3 types gives 3.
    if (typeCount > 64) return static_cast<std::uint16_t>(typeCount);
    return static_cast<std::uint16_t>(std::min(componentCapacity, typeCount));
}

// Before ECSDefinition::Init the constructor below throws, whatever the capacity.
Entity::Entity(std::size_t componentCapacity) : Entity(CapacityFor(componentCapacity), nullptr) {}

// With a null block the entity makes its own.
Entity::Entity(std::uint16_t capacity, void* block) {
    RequireNumbering();
    const std::size_t groupCount = GroupCount();
    if (!block) block = SlabPool::Allocate(BlockBytes(capacity, groupCount));
    components.data = static_cast<IComponent**>(block);
    components.capacity = capacity;
    components.dense = ECSDefinition::TypeNumbers > 64;
    if (components.dense) {
        // Dense reads consult no mask, so empty slots must be null; packed slots past count are
        // left unset and never read.
        std::fill_n(components.data, capacity, nullptr);
        components.count = capacity;
    }
    auto* indices = reinterpret_cast<std::int32_t*>(components.data + capacity);
    std::fill_n(indices, groupCount, 0);
    groupIds = {indices, groupCount};
}

std::unique_ptr<Entity> Entity::Make(std::size_t componentCapacity) {
    // Checked before allocating: a throw from the constructor's own check would leave the place
    // unfreed.
    RequireNumbering();
    static_assert(sizeof(Entity) % alignof(IComponent*) == 0, "the block behind must stay aligned");
    const std::uint16_t capacity = CapacityFor(componentCapacity);
    void* place = SlabPool::Allocate(sizeof(Entity) + BlockBytes(capacity, GroupCount()));
    auto* entity = ::new (place) Entity(capacity, static_cast<std::byte*>(place) + sizeof(Entity));
    entity->components.placed = true;
    entity->components.placedCapacity = capacity;
    return std::unique_ptr<Entity>(entity);
}

void Entity::operator delete(Entity* entity, std::destroying_delete_t) noexcept {
    const ComponentSlots& c = entity->components;
    // Worked out before the destructor runs, as the fields are gone afterwards. The size uses
    // placedCapacity because capacity changes when the slots move to a larger block.
    const std::size_t bytes = sizeof(Entity) + (c.placed ? BlockBytes(c.placedCapacity, GroupCount()) : 0);
    entity->~Entity();
    SlabPool::Free(entity, bytes);
}

bool Entity::OwnsBlock() const {
    return !components.placed || reinterpret_cast<const std::byte*>(components.data) !=
                                     reinterpret_cast<const std::byte*>(this + 1);
}

Entity::~Entity() {
    if (OwnsBlock()) SlabPool::Free(components.data, BlockBytes());
}

void Entity::MoveToBlock(std::uint16_t capacity) {
    auto* data = static_cast<IComponent**>(SlabPool::Allocate(BlockBytes(capacity, groupIds.size())));
    std::copy_n(components.data, components.count, data);
    auto* indices = reinterpret_cast<std::int32_t*>(data + capacity);
    std::copy(groupIds.begin(), groupIds.end(), indices);
    // OwnsBlock and BlockBytes read the old data and capacity, so the old block is freed before
    // those change.
    if (OwnsBlock()) SlabPool::Free(components.data, BlockBytes());
    components.data = data;
    components.capacity = capacity;
    groupIds = {indices, groupIds.size()};
}

void Entity::AddComponent(IComponent* component) {
    const int id = ECSDefinition::GetComponentId(typeid(*component));
    ComponentSlots& c = components;
    if (c.dense) {
        c.data[static_cast<size_t>(id)] = component;
    } else {
        const std::uint64_t bit = std::uint64_t{1} << id;
        // The index is the number of present types with a lower id. With 1, 4 and 6 present, id 5
        // gives 2, and the pointer of 6 moves from 2 to 3.
        const std::size_t at = ComponentSlots::CountBits(c.present & (bit - 1));
        if ((c.present & bit) == 0) {
            // Room grows from 0 to 2, 4, 8 and so on, up to the type count. A failed allocation
            // throws here, before count or present changes.
            if (c.count == c.capacity) MoveToBlock(CapacityFor(std::max<std::size_t>(2u * c.capacity, 2u)));
            std::copy_backward(c.data + at, c.data + c.count, c.data + c.count + 1);
            ++c.count;
            c.present |= bit;
        }
        c.data[at] = component;
    }
    bits |= ECSDefinition::ComputeBit(id);
}

void Entity::RemoveComponent(IComponent* component) {
    RemoveSlot(ECSDefinition::GetComponentId(typeid(*component)));
}

void Entity::RemoveSlot(int id) {
    bits &= ~ECSDefinition::ComputeBit(id);
    ComponentSlots& c = components;
    if (c.dense) {
        c.data[static_cast<size_t>(id)] = nullptr;
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << id;
    if ((c.present & bit) == 0) return;
    const std::size_t at = ComponentSlots::CountBits(c.present & (bit - 1));
    std::copy(c.data + at + 1, c.data + c.count, c.data + at);
    --c.count;
    c.present &= ~bit;
}

// An empty list gives a zero mask, which every entity satisfies.
bool Entity::HasComponents(std::initializer_list<std::type_index> types) const {
    std::int64_t target = 0;
    for (auto type : types)
        target |= ECSDefinition::GetComponentBit(type);
    return HasComponents(target);
}

} // namespace Tamsel
